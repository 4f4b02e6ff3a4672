#include "files/list_entries.h"

#include "files/list_chars.h"
#include "support/case_text.h"

namespace {

constexpr int end_of_list = -1;

int is_name_char(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || list_digit(c) ||
         c == '.' || c == '_' || c == '$';
}

// The list's characters one at a time, as a stream would give them.
int next_char(dir_list& list) {
  if (list.at >= list.text.size()) {
    list.at = list.text.size();
    return end_of_list;
  }
  return static_cast<unsigned char>(list.text[list.at++]);
}

int skip_white(dir_list& list) {
  int c;
  do c = next_char(list);
  while (c != end_of_list && list_white(c));
  return c;
}

// Up to and including the first CR or LF: 1, or 0 when the list ended first.
int skip_rest_of_line(dir_list& list) {
  for (;;) {
    const int c = next_char(list);
    if (c == end_of_list) return 0;
    if (list_line_end(c)) return 1;
  }
}

}  // namespace

bool read_list_entry(dir_list& list, const std::string& ext, list_entry& entry) {
  std::string& name = entry.name;
  for (;;) {
    int c = skip_white(list);
    if (c == end_of_list) return false;
    name.clear();
    if (is_name_char(c)) name += static_cast<char>(c);
    while ((c = next_char(list)) != end_of_list && is_name_char(c))
      name += static_cast<char>(c);
    // A word that ends at a line end has ended its line: the skip below
    // must not pass over the next one (lists with LF line ends).
    int line_open = c != end_of_list && !list_line_end(c);
    if (name.empty() || name == "Volume") {
      if (line_open && !skip_rest_of_line(list)) return false;
      continue;
    }
    if (list_digit(name[0]) && line_open) {
      // A count line reads "<count> File(s) ..."; a digit name with nothing
      // after it on its line is an entry.
      do c = next_char(list);
      while (c != end_of_list && c != '\n' && list_white(c));
      std::string second;
      while (c != end_of_list && !list_white(c)) {
        second += static_cast<char>(c);
        c = next_char(list);
      }
      line_open = c != end_of_list && !list_line_end(c);
      if (second == "File(s)") {
        if (line_open && !skip_rest_of_line(list)) return false;
        continue;
      }
    }
    if (line_open) skip_rest_of_line(list);
    const std::size_t dot = name.find('.');
    entry.base = name.substr(0, dot);
    if (dot == std::string::npos) name += ext;
    entry.written = name;
    downcase_text(name);
    downcase_text(entry.base);
    return true;
  }
}
