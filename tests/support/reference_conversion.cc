#include "support/reference_conversion.h"

#include <string_view>
#include <vector>

std::string strip_comments(const std::string& input) {
  std::string text;
  std::int64_t depth = 0;
  int prev = -1;  // the last character kept
  for (std::size_t i = 0; i < input.size(); ++i) {
    char c = input[i];
    if ((c == '(' || c == ')') && prev != '\\') depth += c == '(' ? 1 : -1;
    if (c == '%' && depth == 0) {
      while (i < input.size() && input[i] != '\r' && input[i] != '\n') ++i;
      if (i == input.size()) break;
      c = input[i];
    }
    text += c;
    prev = static_cast<unsigned char>(c);
  }
  return text;
}

reference_result reference_conversion(const std::string& input,
                                      std::size_t window) {
  const std::string text = strip_comments(input);
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      lines.emplace_back();
      ++i;
    } else {
      lines.back() += (text[i] == '\t' || text[i] == '\r') ? ' ' : text[i];
    }
  }
  reference_result r;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    std::size_t at = 0;  // the start of the next record in line
    while (line.size() - at >= window) {
      std::size_t keep = 0;
      for (std::size_t q = 2; q <= window - 1; ++q)
        if (line[at + q - 1] != ' ' && line[at + q] == ' ') keep = q;
      if (keep == 0) {
        r.broken = true;
        r.break_line = static_cast<std::int64_t>(n);
        r.offending = line.substr(at, window);
        r.output += r.offending + "\n";
        return r;
      }
      r.output.append(line, at, keep);
      r.output += "\r\n";
      ++r.out_lines;
      at += keep;
    }
    r.output.append(line, at);
    r.output += "\r\n";
    ++r.out_lines;
  }
  r.in_lines = static_cast<std::int64_t>(lines.size());
  return r;
}

bool old_rules_hold(const std::string& input, std::size_t window) {
  // A comment that begins "%%BeginData" opens a watch for ASCII85 data,
  // whose lines keep their '%'.
  if (input.find("%%BeginData") != std::string::npos) return false;
  // A first line that begins "%!" is kept, as the header of the file.
  if (input.starts_with("%!")) return false;
  bool in_comment = false;
  for (std::size_t i = 0; i < input.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(input[i]);
    if (c == '\n' && (i == 0 || input[i - 1] != '\r')) return false;
    // A form feed now ends a comment; the text after it stays.
    if (c == '%') in_comment = true;
    if (c == '\r' || c == '\n') in_comment = false;
    if (c == '\f' && in_comment) return false;
    if (std::string_view("\\()<>[]{}/~").find(static_cast<char>(c)) !=
        std::string_view::npos)
      return false;
    // Binary bytes, which the run reports.
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f') || c >= 0x7F)
      return false;
  }
  const reference_result r = reference_conversion(input, window);
  if (!r.broken) return true;
  // The new cuts: between two blanks, inside a run of hex digits that ends
  // the offending text and begins it or follows a blank in it.
  if (r.offending.find("  ") != std::string::npos) return false;
  std::size_t last = r.offending.find_last_not_of("0123456789abcdefABCDEF");
  return last != std::string::npos && r.offending[last] != ' ';
}
