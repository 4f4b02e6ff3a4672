// What stops the record processing before the end of its input, handed
// back up to the run, which reports it and ends: text that cannot be cut
// into records, or an output that cannot be written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/buffers.h"

enum conversion_error_kind : int { conversion_ok, conversion_break, conversion_write };

struct conversion_error {
  conversion_error_kind kind = conversion_ok;
  // conversion_write: the errno of the failed write, close or rename.
  int write_errno = 0;
  // conversion_break: the window of characters that cannot be cut, and the
  // number of input lines completed before them.
  char text[max_window] = {};
  std::size_t window = 0;
  std::int64_t in_lines = 0;
};

// Sets e to the break error of the window characters of text; returns
// false, the stop the caller hands on.
inline bool break_found(conversion_error& e, const char* text, std::size_t window,
                       std::int64_t in_lines) {
  e.kind = conversion_break;
  std::memcpy(e.text, text, window);
  e.window = window;
  e.in_lines = in_lines;
  return false;
}

// Sets e to a failed write with the errno error; returns false.
inline bool write_failure(conversion_error& e, int error) {
  e.kind = conversion_write;
  e.write_errno = error;
  return false;
}
