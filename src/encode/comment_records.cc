/*
 * Breaks long lines into records. comment_records lets choose_cut say how much of the text to
 * keep, writes that, puts a continuation prefix before the rest and repeats until the rest fits.
 * word_records fills each record with words instead. When a cut fails, both shrink out to its old
 * size, dropping records already appended.
 */
#include "encode/comment_records.h"

#include <cstring>
#include <vector>

#include "scan/ps_scanner.h"
#include "cut/record_cut.h"

int comment_records(std::string_view line, std::size_t width, std::string& out) {
  if (width < 2 || width + 1 > max_window) return 0;
  // The text and classes as the scanner stores a kept comment: a DSC
  // comment's classes from its second '%' on.
  std::vector<char> text;
  std::vector<unsigned char> cls;
  const bool dsc = line.size() >= 2 && line[1] == '%';
  for (std::size_t i = 0; i < line.size(); ++i) {
    text.push_back(line[i] == '\t' ? ' ' : line[i]);
    cls.push_back(dsc && i >= 1 ? psc_dsc : psc_comment);
  }
  const std::size_t size_before = out.size();
  int records = 0;
  record_text r;
  // One character more than a record holds, so the cut is chosen with the first character that
  // does not fit in view. The text is longer than width here, so the window is always filled.
  r.window = width + 1;
  for (;;) {
    if (text.size() <= width) {
      out.append(text.data(), text.size());
      out += "\r\n";
      return records + 1;
    }
    r.len = 0;
    for (std::size_t i = 0; i < r.window; ++i) r.append(text[i], cls[i]);
    text_after after;
    // These point into text and cls, and the erase and insert below make them stale, so after is
    // built anew each round.
    after.text[0] = text.data() + r.window;
    after.cls[0] = cls.data() + r.window;
    after.len[0] = text.size() - r.window;
    const cut_choice cut = choose_cut(r, 1, after);
    if (cut.kind == cut_none) {
      out.resize(size_before);
      return 0;
    }
    out.append(text.data(), cut.keep);
    out += "\r\n";
    ++records;
    const char* prefix = cut.kind == cut_dsc ? "%%+" : cut.kind == cut_comment ? "%" : "";
    const unsigned char prefix_cls =
        (cut.kind == cut_dsc ? psc_dsc : psc_comment) | psc_added;
    const std::size_t prefix_len = std::strlen(prefix);
    // The rest shrinks by cut.keep less the prefix, so the loop relies on choose_cut keeping more
    // than the prefix adds. Text and cls change together to stay in step.
    text.erase(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cut.keep));
    cls.erase(cls.begin(), cls.begin() + static_cast<std::ptrdiff_t>(cut.keep));
    text.insert(text.begin(), prefix, prefix + prefix_len);
    cls.insert(cls.begin(), prefix_len, prefix_cls);
  }
}

int word_records(std::string_view line, std::size_t width, std::string& out) {
  const std::size_t size_before = out.size();
  int records = 0;
  std::size_t column = 0;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    const std::size_t length = end - at;
    if (length > width) {
      out.resize(size_before);
      return 0;
    }
    // The 1 is the blank between words. At width 10, "aaaa bbbbb" fits exactly (4 + 1 + 5) and a
    // following "cc" starts a new record.
    if (column > 0 && column + 1 + length > width) {
      out += "\r\n";
      ++records;
      column = 0;
    }
    // No blank is written at a record's start, so the line's leading blanks vanish.
    if (column > 0) {
      out += ' ';
      ++column;
    }
    out.append(line.substr(at, length));
    column += length;
    at = end + 1;
  }
  out += "\r\n";
  return records + 1;
}
