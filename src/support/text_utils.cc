/*
 * Works on NUL-terminated strings in place or into the caller's buffers, without allocating. The
 * two hexadecimal converters share to_hex and the two scanners share scan_token, which differ only
 * in the character test passed in. Bytes are widened through unsigned char before a class test, so
 * the high half does not turn negative.
 */
#include "support/text_utils.h"

#include <cstring>

bool is_word_char(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '_';
}

bool is_file_name_char(int c) {
  return is_word_char(c) || c == '.' || c == '+' || c == '-';
}

bool is_blank_char(int c) { return c == ' ' || c == '\t'; }

char hex_digit(std::int16_t d) {
  static const char digits[] = "0123456789ABCDEF";
  return d >= 0 && d <= 15 ? digits[d] : '\0';
}

namespace {

// Digits come out least significant first and are reversed at the end.
char* to_hex(std::int32_t value, char* buffer) {
  buffer[0] = '\0';
  if (value < 0) return buffer;
  if (value == 0) {
    buffer[0] = hex_digit(0);
    buffer[1] = '\0';
    return buffer;
  }
  int n = 0;
  // For 419 the digits come out as 3, A, 1, and the reversal makes them 1A3.
  while (value > 0) {
    buffer[n++] = hex_digit(static_cast<std::int16_t>(value % 16));
    value /= 16;
  }
  buffer[n] = '\0';
  return reverse_string(buffer);
}

std::int16_t scan_token(const char*& position, char* buffer,
                        std::int16_t& length, bool (*in_token)(int)) {
  length = 0;
  buffer[0] = '\0';
  const char* p = position;
  while (*p != '\0' && !in_token(static_cast<unsigned char>(*p))) ++p;
  position = p;
  if (*p == '\0') return 0;
  // The copying loop has no NUL test of its own: in_token must refuse the NUL, or the scan would
  // run past the end of the string.
  std::size_t n = 0;
  while (in_token(static_cast<unsigned char>(*p))) buffer[n++] = *p++;
  buffer[n] = '\0';
  length = static_cast<std::int16_t>(n);
  position = p;
  return 1;
}

}  // namespace

char* int_to_hex(std::int16_t value, char* buffer) {
  return to_hex(value, buffer);
}

char* long_to_hex(std::int32_t value, char* buffer) {
  return to_hex(value, buffer);
}

char* reverse_string(char* s) {
  const std::size_t n = std::strlen(s);
  // An empty string must leave here, because n - 1 would wrap around.
  if (n < 2) return s;
  for (std::size_t front = 0, back = n - 1; front < back; ++front, --back) {
    const char c = s[front];
    s[front] = s[back];
    s[back] = c;
  }
  return s;
}

char* trim_leading_blanks(char* s) {
  if (!is_blank_char(static_cast<unsigned char>(s[0]))) return s;
  const char* rest = s;
  while (is_blank_char(static_cast<unsigned char>(*rest))) ++rest;
  // The two ranges overlap, hence memmove; the extra 1 brings the NUL along.
  std::memmove(s, rest, std::strlen(rest) + 1);
  return s;
}

tab_counts expand_tabs(std::int16_t tab_width, const char* source, char* dest,
                       std::int32_t bound) {
  // Wider than the counts themselves so that neither a long line nor a wide
  // tab near the top of the 32-bit range can wrap.
  const std::int64_t width = tab_width > 0 ? tab_width : 0;
  std::int64_t column = 0;
  std::int64_t produced = 0;
  tab_counts counts{0, 0};
  for (const char* p = source; *p != '\0'; ++p) {
    ++column;
    // The bound is tested before the character is stored, so dest receives no more than bound
    // characters.
    if (++produced > bound) return {-1, -1};
    if (*p == '\t') {
      ++counts.tabs;
      if (width == 0) continue;
      // column is already that of the tab, counted from 1. With width 8, a tab after "ab" has
      // column 3, so k = (2 / 8 + 1) * 8 + 1 - 3 = 6 blanks, and the next character is the ninth.
      const std::int64_t k = ((column - 1) / width + 1) * width + 1 - column;
      // The tab itself was counted above, so only the other k - 1 blanks are added here and to
      // column.
      produced += k - 1;
      if (produced > bound) return {-1, -1};
      std::memset(dest, ' ', static_cast<std::size_t>(k));
      dest += k;
      column += k - 1;
      counts.blanks += static_cast<std::int32_t>(k);
      continue;
    }
    if (*p == '\n') column = 0;
    *dest++ = *p;
  }
  *dest = '\0';
  return counts;
}

std::int16_t scan_identifier(const char*& position, char* buffer,
                             std::int16_t& length) {
  return scan_token(position, buffer, length, is_word_char);
}

std::int16_t scan_file_name(const char*& position, char* buffer,
                            std::int16_t& length) {
  return scan_token(position, buffer, length, is_file_name_char);
}

std::int16_t is_blank_line(const char* s) {
  for (; *s != '\0'; ++s)
    if (!is_blank_char(static_cast<unsigned char>(*s))) return 0;
  return 1;
}
