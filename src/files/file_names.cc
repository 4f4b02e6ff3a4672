/*
 * Splits a name at its last dot unless a slash follows that dot: a.b/c has no extension, while .ps
 * gives an empty base and .ps.
 */
#include "files/file_names.h"

void split_name(const std::string& name, std::string& base, std::string& ext) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    base = name;
    ext.clear();
  } else {
    base = name.substr(0, dot);
    ext = name.substr(dot);
  }
}

bool is_extension(const std::string& word) {
  return !word.empty() && word[0] == '.' &&
         word.find('/') == std::string::npos;
}
