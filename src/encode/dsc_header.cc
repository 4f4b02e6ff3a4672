#include "encode/dsc_header.h"

#include <cstring>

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
    const char* line = reinterpret_cast<const char*>(text + s.begin);
    if (lines.empty() ? s.length < 2 || std::memcmp(line, "%!", 2) != 0
                      : s.length < 1 || line[0] != '%')
      break;
    lines.emplace_back(line, s.length);
    if (s.length >= 13 && std::memcmp(line, "%%EndComments", 13) == 0) break;
    pos = s.next;
  }
  return lines;
}
