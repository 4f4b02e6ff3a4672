// What the fuzz targets share: a check that stops the run with a message
// naming the target, and a console that swallows what the routines show.
#pragma once

#include <cstdio>
#include <cstdlib>

// Each target defines its own name, for the messages.
extern const char fuzz_target_name[];

inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s: %s\n", fuzz_target_name, what);
  std::abort();
}

inline std::FILE* null_console() {
  static std::FILE* null = std::fopen("/dev/null", "w");
  return null;
}
