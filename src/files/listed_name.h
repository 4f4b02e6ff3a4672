// The file a directory list's entry stands for. Entries are lower-cased, as
// on the system the lists come from, where letter case is not told apart;
// here it is, so a listed name that does not exist lower-cased is sought as
// written, then in any letter case.
#pragma once

#include <map>
#include <string>
#include <utility>

// The names of the current folder by their lower-cased spelling: how many
// have it, and one of them. Read once, for a pass over a whole list.
struct folder_names {
  bool read = false;
  std::map<std::string, std::pair<int, std::string>> by_lowered;
};

// lowered when it exists (or when nothing else does); else written when
// it exists; else the one name in the current folder equal to lowered in
// any letter case, when there is exactly one. The folder is read anew, or
// once into folder when one is given.
std::string listed_file_name(const std::string& lowered, const std::string& written,
                             folder_names* folder = nullptr);

// The part of a listed file's name before its first ".".
std::string listed_base(const std::string& name);
