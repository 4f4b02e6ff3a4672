/*
 * Splits text at its LFs, or puts a CR before bare ones, in one pass.
 */
#include "support/text_lines.h"

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos;
       start = lf + 1)
    lines.push_back(text.substr(start, lf - start));
  // "a\n" gives one line, "\n\n" two empty ones and "" none.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string with_crlf(const std::string& text) {
  std::string s;
  s.reserve(text.size() + text.size() / 20);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) s += '\r';
    s += text[i];
  }
  return s;
}
