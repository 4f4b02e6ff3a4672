// What a file's conversion tells the one who shows it: the progress rows
// and the reads of the input, as they happen; the conversion shows nothing.
#pragma once

#include "common/buffers.h"

// Which read of the input begins or ends: the file's first fill, or a fill
// that tops the text up between records.
enum class reading_step { first_begins, first_ends, top_up_begins, top_up_ends };

// The run's display fills it in (run/display.h); the tests record with it.
// Plain function pointers and their context rather than virtual functions:
// UndefinedBehaviorSanitizer checks a virtual call through a pipe, which a
// run at its limit of open files cannot make.
struct conversion_observer {
  void* context = nullptr;
  // Before the record that makes out_lines a multiple of 50, the first one
  // included, with the counts as they stand.
  void (*progress)(void* context, const run_counters& counts) = nullptr;
  // Around each read of the input (a top-up only when it has to read).
  void (*reading)(void* context, reading_step step) = nullptr;
};
