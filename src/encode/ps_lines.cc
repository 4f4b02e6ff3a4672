#include "encode/ps_lines.h"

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
  if (text[i] == '\r' && s.next < n && text[s.next] == '\n') ++s.next;
  return s;
}
