// What a directory run that stops early leaves of its list: how many listed
// files were not converted and the first of them, said in one line.
#pragma once

#include <cstddef>
#include <string>

#include "files/list_entries.h"

struct list_rest {
  std::size_t count = 0;  // the entries from the position on
  std::string first;      // the first one's input name, as its pair names it
};

// The entries of list from at on, read with the run's input extension ext;
// list.at is left as it was.
list_rest rest_of_list(dir_list& list, std::size_t at, const std::string& ext);

// "N listed files were not converted, from NAME on" ("1 listed file was not
// converted: NAME"), in a quiet run too; nothing when none is left.
void report_list_rest(const list_rest& rest);
