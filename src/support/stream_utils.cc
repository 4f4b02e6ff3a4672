/*
 * Reads words and lines through getc into the caller's buffer, which must have room for the
 * longest one plus its NUL.
 */
#include "support/stream_utils.h"

#include "support/text_utils.h"

std::int16_t read_identifier(std::FILE* stream, char* buffer,
                             std::int16_t& length, char& last) {
  int c;
  do c = std::getc(stream);
  while (c != EOF && !is_word_char(c));
  if (c == EOF) return 0;
  std::size_t n = 0;
  // EOF is no word character, so the end of input also ends this loop.
  while (is_word_char(c)) {
    buffer[n++] = static_cast<char>(c);
    c = std::getc(stream);
  }
  buffer[n] = '\0';
  length = static_cast<std::int16_t>(n);
  last = static_cast<char>(c);  // EOF cut to 8 bits: 0xFF
  return c != EOF ? 1 : 0;
}

std::int16_t read_text_line(std::FILE* stream, char* buffer) {
  std::size_t n = 0;
  int c;
  while ((c = std::getc(stream)) != EOF && c != '\n')
    buffer[n++] = static_cast<char>(c);
  buffer[n] = '\0';
  // A last line without a line feed gives -1 with its text in buffer.
  return c == EOF ? -1 : static_cast<std::int16_t>(n);
}
