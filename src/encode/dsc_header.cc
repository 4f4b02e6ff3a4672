#include "encode/dsc_header.h"

#include "encode/ps_lines.h"

std::vector<std::string> dsc_header(const unsigned char* text, std::size_t n,
                                    bool whole) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < n) {
    const line_span s = line_at(text, n, pos);
    // A CR at the end of the bytes read may be the first of a CR LF.
    const bool complete =
        s.ended && (whole || s.next < n || text[s.next - 1] != '\r');
    if (!complete && !whole) break;
    const unsigned char* line = text + s.begin;
    if (!line_begins(line, s.length, lines.empty() ? "%!" : "%")) break;
    lines.emplace_back(reinterpret_cast<const char*>(line), s.length);
    if (line_begins(line, s.length, "%%EndComments")) break;
    pos = s.next;
  }
  return lines;
}
