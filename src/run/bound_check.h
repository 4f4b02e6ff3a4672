// Checks of a bound the job table assumes: in a debug build a check that
// fails stops the program at once; otherwise it returns what it checked,
// so that the caller takes its safe way out instead of going past the end.
#pragma once

#include <cassert>

// if (!always(x)) safe-return: x is meant to hold.
inline bool always(bool holds) {
  assert(holds);
  return holds;
}

// if (never(x)) safe-return: x is meant not to hold.
inline bool never(bool holds) {
  assert(!holds);
  return holds;
}
