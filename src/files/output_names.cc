#include "files/output_names.h"

#include <sys/stat.h>

#include <string>

#include "files/file_names.h"

namespace {

// The last part of a path: "../v1.2/chart" gives "chart".
std::string last_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What an output word names when it exists as no regular file: a folder
// (the output goes in it, as cp and mv put a file), or a device, a FIFO or
// a socket (written as named). 0 when neither: the name rules apply.
int existing_target(const char* word, run_names& names) {
  struct stat st;
  if (stat(word, &st) != 0 || S_ISREG(st.st_mode)) return 0;
  if (S_ISDIR(st.st_mode)) {
    std::string folder = word;
    if (folder.back() != '/') folder += '/';
    names.out_base = folder + last_part(names.in_base);
    names.out_ext = names.default_out_ext;
  } else {
    names.out_base = word;
    names.out_ext.clear();
  }
  return 1;
}

}  // namespace

void single_output_name(int argc, char** argv, run_names& names) {
  names.out_base = names.in_base;
  names.out_ext = names.default_out_ext;
  if (argc < 3) return;
  if (existing_target(argv[2], names)) return;
  // An extension alone is taken whole: "stuff .y.z" writes stuff.y.z.
  if (is_extension(argv[2])) {
    names.out_ext = argv[2];
    return;
  }
  std::string base, ext;
  split_name(argv[2], base, ext);
  if (ext.empty()) {
    names.out_base = base;
  } else {
    names.out_base = base;
    names.out_ext = ext;
  }
}

void directory_extensions(int argc, char** argv, run_names& names) {
  names.out_ext = names.default_out_ext;
  if (argc < 3 || !is_extension(argv[2])) return;
  // ".eps .txt" sets both extensions; ".txt" alone changes only the output's.
  if (argc > 3 && is_extension(argv[3])) {
    names.default_in_ext = argv[2];
    names.out_ext = argv[3];
  } else {
    names.out_ext = argv[2];
  }
}
