#include "files/output_names.h"

#include <string>

#include "files/file_names.h"

void single_output_name(int argc, char** argv, run_names& names) {
  names.out_base = names.in_base;
  names.out_ext = names.default_out_ext;
  if (argc < 3) return;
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
  if (argc > 3 && is_extension(argv[3])) {
    names.default_in_ext = argv[2];
    names.out_ext = argv[3];
  } else {
    names.out_ext = argv[2];
  }
}
