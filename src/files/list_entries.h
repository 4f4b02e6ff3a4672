// The entries of a directory list, read from its text held in memory: each
// line's first word, with Volume lines and File(s) count lines passed over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A list's text after its head line, and where the next entry's reading
// begins. The list is read whole before its first pair, so that a list
// that cannot be read twice (a FIFO, a device) is checked and run alike.
struct dir_list {
  std::string text;
  std::size_t at = 0;
};

struct list_entry {
  std::string name;     // the word, ext put after it when it has no ".", lower-cased
  std::string base;     // the word before its first ".", lower-cased
  std::string written;  // the word as written, ext put after it the same way
};

// Reads the next entry from list.at on, and moves list.at past its line.
// A word is the line's name characters (letters, digits, ".", "_", "$")
// from its first character that is not white space: a first character that
// is not a name character is passed over, so that no entry names a path
// outside the current folder; a line with no name characters there names
// nothing. Lines whose first word is Volume, and count lines ending in
// File(s), are passed over. Returns true for an entry, false at the end.
bool read_list_entry(dir_list& list, const std::string& ext, list_entry& entry);
