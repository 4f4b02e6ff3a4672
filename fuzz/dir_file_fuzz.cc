// Fuzz target: any bytes as the run's first file. Recognition decides, or
// reports the file empty and closes it; a plain input is rewound; a
// directory file gives entries, each read further into the file, then the
// end, for good.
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

// What an entry may be: a first character that is not white space, then
// name characters, all lower-cased, with ".ps" put after a word that has no
// dot; the base is the entry before its first dot.
void check_entry(const std::string& name, const std::string& base) {
  require(!name.empty(), "an empty entry");
  const char first = name[0];
  require(!(first == ' ' || (first >= '\t' && first <= '\r')),
          "an entry that begins with white space");
  require(!has_upper(name) && !has_upper(base), "an entry not lower-cased");
  const std::size_t dot = name.find('.');
  require(dot != std::string::npos, "an entry without an extension");
  require(base == name.substr(0, dot), "the base is not the entry before its dot");
  for (std::size_t i = 1; i < name.size(); ++i)
    require(is_name_char(name[i]), "an entry with a character that ends names");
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
    require(std::ftell(in) == 0, "a plain input not rewound");
    require(directory.stream == nullptr, "a plain input taken for a list");
    std::fclose(in);
    return 0;
  }
  require(dir_mode == 1 && directory.stream == in && directory.name == "list.dat",
          "a list not shared with the directory record");

  std::string name, base;
  long at = std::ftell(in);
  std::size_t entries = 0;
  while (read_dir_entry(directory, ".ps", name, base)) {
    check_entry(name, base);
    const long now = std::ftell(in);
    require(now > at, "an entry that read nothing");
    require(++entries <= size, "more entries than characters");
    at = now;
  }
  require(!read_dir_entry(directory, ".ps", name, base), "entries after the end");
  std::fclose(in);
  return 0;
}
