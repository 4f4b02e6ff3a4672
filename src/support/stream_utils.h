// Reading a word or a line from an input stream, one character at a time.
#pragma once

#include <cstdint>
#include <cstdio>

// Skips to the next word character (A-Z a-z 0-9 _) and reads the word into
// buffer, counting it in length; the character that ended it is consumed
// and stored in last (0xFF at the end of input). Returns 1 when a character
// ended the word, 0 when the end of input did. With no word left before the
// end of input, returns 0 and leaves buffer, length and last as they were.
std::int16_t read_identifier(std::FILE* stream, char* buffer,
                             std::int16_t& length, char& last);

// Reads up to a line feed (consumed, not stored) or the end of input; every
// other byte, a CR included, is stored. Returns the number of characters
// stored, or -1 when the end of input ended the line, whatever was stored.
std::int16_t read_text_line(std::FILE* stream, char* buffer);
