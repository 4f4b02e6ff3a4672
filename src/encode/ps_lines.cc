/*
 * Finds line ends and counts LFs by plain scans that keep no state between calls.
 */
#include "encode/ps_lines.h"

#include <cstring>

#include "common/byte_vectors.h"

line_span line_at(const unsigned char* text, std::size_t n, std::size_t pos) {
  line_span s;
  s.begin = pos;
  std::size_t i = pos;
  while (i < n && text[i] != '\n' && text[i] != '\r') ++i;
  s.length = i - pos;
  if (i == n) {
    s.next = n;
    return s;
  }
  s.ended = true;
  s.next = i + 1;
  // A CR LF is one end: in "ab\r\ncd" from 0, length is 2 and next is 4, not 3.
  if (text[i] == '\r' && s.next < n && text[s.next] == '\n') ++s.next;
  return s;
}

bool line_begins(const unsigned char* line, std::size_t length, const char* word) {
  const std::size_t w = std::strlen(word);
  return length >= w && std::memcmp(line, word, w) == 0;
}

std::int64_t line_feeds(const unsigned char* text, std::size_t n) {
  std::int64_t count = 0;
  std::size_t i = 0;
#if defined(RUVEK_CR_BITS)
  // 64 bytes at a time where there are byte vectors.
  const char* s = reinterpret_cast<const char*>(text);
  // Only whole blocks are loaded, so nothing past n is read: of 100 bytes, 64 are counted here and
  // 36 below.
  for (; i + 64 <= n; i += 64)
    count += byte_vectors::bits_set(byte_vectors::byte_bits(s + i, '\n'));
#endif
  // Counts what is left from i, or the whole text without byte vectors.
  for (const unsigned char* p = text + i, *end = text + n;
       (p = static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
       ++p)
    ++count;
  return count;
}
