// What a file's conversion tells the one who shows it: the progress rows
// and the reads of the input, as they happen; the conversion shows nothing.
#pragma once

#include "common/buffers.h"

// Which read of the input begins or ends: the file's first fill, or a fill
// that tops the text up between records.
enum class reading_step { first_begins, first_ends, top_up_begins, top_up_ends };

// The run's display implements it (run/display.h); the tests record it.
struct conversion_observer {
  // Before the record that makes out_lines a multiple of 50, the first one
  // included, with the counts as they stand.
  virtual void progress(const run_counters& counts) = 0;
  // Around each read of the input (a top-up only when it has to read).
  virtual void reading(reading_step step) = 0;

 protected:
  ~conversion_observer() = default;
};
