// Fuzz target: any bytes as the run's first file. Recognition decides, or
// reports the file empty and closes it; a plain input is rewound; a
// directory file, read whole, gives entries, each read further into the
// list, then the end, for good.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "files/dir_file.h"
#include "platform/console_out.h"
#include "support/file_rec.h"

const char fuzz_target_name[] = "directory file";

namespace {

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '$';
}

bool has_upper(const std::string& s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// What an entry may be: name characters alone (so no path outside the
// folder), lower-cased, with ".ps" put after a word that has no dot; the
// base is the entry before its first dot; the word as written is the same
// in another letter case.
void check_entry(const list_entry& e) {
  const std::string& name = e.name;
  require(!name.empty(), "an empty entry");
  require(!has_upper(name) && !has_upper(e.base), "an entry not lower-cased");
  const std::size_t dot = name.find('.');
  require(dot != std::string::npos, "an entry without an extension");
  require(e.base == name.substr(0, dot), "the base is not the entry before its dot");
  for (char c : name) require(is_name_char(c), "an entry with a character that ends names");
  require(e.written.size() == name.size(), "the word as written of another length");
  for (std::size_t i = 0; i < name.size(); ++i)
    require(lower(e.written[i]) == name[i], "the word as written is another word");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_console_out(null_console());
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // fmemopen needs a buffer of at least one byte.
  std::FILE* in = size ? fmemopen(bytes.data(), size, "rb") : std::fopen("/dev/null", "rb");
  require(in != nullptr, "no stream");
  file_rec input{in, "list.dat"}, directory;
  int dir_mode = -1;
  std::string ahead;

  if (!detect_dir_file(input, directory, dir_mode, ahead)) {
    require(input.stream == nullptr && directory.stream == nullptr,
            "an empty input left open");
    return 0;
  }
  if (dir_mode == 0) {
    // Rewound, or (a stream with no descriptor, as fmemopen's) what was
    // read handed to its reader.
    require(ahead.empty() ? std::ftell(in) == 0 : bytes.compare(0, ahead.size(), ahead) == 0,
            "a plain input neither rewound nor given back");
    require(directory.stream == nullptr, "a plain input taken for a list");
    std::fclose(in);
    return 0;
  }
  require(dir_mode == 1 && directory.stream == in && directory.name == "list.dat",
          "a list not shared with the directory record");

  dir_list list;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;)
    list.text.append(block, n);
  std::fclose(in);
  list_entry e;
  std::size_t at = 0, entries = 0;
  while (read_list_entry(list, ".ps", e)) {
    check_entry(e);
    require(list.at > at, "an entry that read nothing");
    require(list.at <= list.text.size(), "an entry read past the list");
    require(++entries <= size, "more entries than characters");
    at = list.at;
  }
  require(!read_list_entry(list, ".ps", e), "entries after the end");
  return 0;
}
