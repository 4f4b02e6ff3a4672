#include "encode/dsc_trailer.h"

#include "encode/ps_lines.h"

void tail_put(tail_window& t, const unsigned char* text, std::size_t n) {
  // One byte more than the window, so that its first line start is known.
  const std::size_t keep = tail_size + 1;
  if (n >= keep) {
    if (!t.bytes.empty() || n > keep) t.from_start = false;
    t.bytes.assign(text + (n - keep), text + n);
    return;
  }
  const std::size_t total = t.bytes.size() + n;
  if (total > keep) {
    t.bytes.erase(t.bytes.begin(),
                  t.bytes.begin() + static_cast<std::ptrdiff_t>(total - keep));
    t.from_start = false;
  }
  t.bytes.insert(t.bytes.end(), text, text + n);
}

namespace {

bool is_trailer_line(const unsigned char* line, std::size_t length) {
  return line_begins(line, length, "%%Trailer") &&
         (length == 9 || line[9] == ' ' || line[9] == '\t');
}

}  // namespace

std::vector<std::string> dsc_trailer(const tail_window& t) {
  const unsigned char* text = t.bytes.data();
  const std::size_t n = t.bytes.size();
  // The first whole line: the window's first byte begins one only when it
  // is the input's first; else the line after the first line end.
  std::size_t pos = 0;
  if (!t.from_start) pos = line_at(text, n, 0).next;
  std::size_t trailer = n;
  std::size_t last_line = n;  // the last line that is not empty
  for (std::size_t at = pos; at < n;) {
    const line_span s = line_at(text, n, at);
    if (is_trailer_line(text + s.begin, s.length)) trailer = s.begin;
    if (s.length > 0) last_line = s.begin;
    at = s.next;
  }
  // Without a trailer, a %%EOF that ends the file still marks its end.
  if (trailer == n && last_line < n && line_begins(text + last_line, n - last_line, "%%EOF"))
    trailer = last_line;
  std::vector<std::string> lines;
  for (std::size_t at = trailer; at < n;) {
    const line_span s = line_at(text, n, at);
    if (line_begins(text + s.begin, s.length, "%%"))
      lines.emplace_back(reinterpret_cast<const char*>(text + s.begin), s.length);
    at = s.next;
  }
  return lines;
}
