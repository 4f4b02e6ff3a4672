// Small routines over NUL-terminated 8-bit strings in caller-owned buffers:
// hexadecimal conversion, reversing, trimming, tab expansion, token scanning.
#pragma once

#include <cstdint>

// Character classes, ASCII only: bytes 0x80-0xFF are neither letters nor
// digits whatever the locale.
bool is_word_char(int c);       // A-Z a-z 0-9 _
bool is_file_name_char(int c);  // a word character or . + -
bool is_blank_char(int c);      // blank or tab

// '0'-'9', 'A'-'F' for 0 <= d <= 15, otherwise the NUL character.
char hex_digit(std::int16_t d);

// Upper-case digits, no prefix, no leading zeros; a negative value gives the
// empty string. buffer needs 5 (int_to_hex) or 9 (long_to_hex) bytes.
char* int_to_hex(std::int16_t value, char* buffer);
char* long_to_hex(std::int32_t value, char* buffer);

char* reverse_string(char* s);

// Moves the text after a leading run of blanks and tabs to the front;
// trailing blanks stay.
char* trim_leading_blanks(char* s);

// Both -1 when the bound was exceeded.
struct tab_counts {
  std::int32_t tabs;
  std::int32_t blanks;
};

// Copies source to dest with each tab widened to the next multiple of
// tab_width (columns from 0, restarted only by a line feed). A width of 0
// drops tabs; a negative width is taken as 0. At most bound characters are
// written before the NUL, so dest needs bound + 1 bytes. When the bound
// would be exceeded, dest keeps what was written so far, unterminated, and
// both counts are -1. A dropped tab still counts one character of the bound.
tab_counts expand_tabs(std::int16_t tab_width, const char* source, char* dest,
                       std::int32_t bound);

// Copies the next run of word (or file-name) characters at or after
// position into buffer and leaves position just past it; returns 1. With no
// run left, buffer is empty, length 0, position on the NUL, and returns 0.
std::int16_t scan_identifier(const char*& position, char* buffer,
                             std::int16_t& length);
std::int16_t scan_file_name(const char*& position, char* buffer,
                            std::int16_t& length);

// 1 when s holds only blanks and tabs (or nothing), else 0.
std::int16_t is_blank_line(const char* s);
