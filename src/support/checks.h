// Checks of what the code assumes (a bound, a count, a queue's room):
// checked in a build without NDEBUG, and in a release build free, or, for
// RUVEK_NEVER and RUVEK_ALWAYS, a test whose safe return the caller writes.
#pragma once

#include <cstdio>
#include <cstdlib>

// A check that failed: its place and its words on standard error, then an
// abort, as assert does (only builds without NDEBUG come here).
[[noreturn]] inline void check_failed(const char* what, const char* file,
                                      int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

#ifdef NDEBUG
// RUVEK_ASSERT(x): x holds here; a release build does not evaluate it.
#define RUVEK_ASSERT(x) static_cast<void>(sizeof(static_cast<bool>(x)))
// if (RUVEK_NEVER(x)) return safe;  x never holds: a debug build stops
// where it does, a release build takes the branch. RUVEK_ALWAYS(x) is the
// same for a condition that always holds (if (!RUVEK_ALWAYS(x)) ...).
#define RUVEK_NEVER(x) static_cast<bool>(x)
#define RUVEK_ALWAYS(x) static_cast<bool>(x)
#else
#define RUVEK_ASSERT(x) \
  (static_cast<bool>(x) ? (void)0 : check_failed(#x, __FILE__, __LINE__))
#define RUVEK_NEVER(x) \
  (static_cast<bool>(x) ? (check_failed("never " #x, __FILE__, __LINE__), true) : false)
#define RUVEK_ALWAYS(x) \
  (static_cast<bool>(x) ? true : (check_failed("always " #x, __FILE__, __LINE__), false))
#endif
