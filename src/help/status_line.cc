/*
 * Pads a row of texts with blanks, so that a shorter status line wipes out the longer one it
 * overwrites.
 */
#include "help/status_line.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/console_out.h"

namespace {
constexpr long status_width = 79;
}

int status_line(std::int16_t leading_lf, std::int16_t trailing_lf, int count,
                ...) {
  std::FILE* out = console_out();
  if (leading_lf) std::fputc('\n', out);
  std::fputc('\r', out);
  long total = 0;
  std::va_list texts;
  va_start(texts, count);
  for (int i = 0; i < count; ++i) {
    const char* text = va_arg(texts, const char*);
    std::fputs(text, out);
    total += static_cast<long>(std::strlen(text));
  }
  va_end(texts);
  // Texts of 30 bytes get 49 blanks; at 79 or more the loop does not run, and longer texts go out
  // uncut.
  for (long blanks = 0; blanks < status_width - total; ++blanks)
    std::fputc(' ', out);
  std::fputc('\r', out);
  if (trailing_lf) std::fputc('\n', out);
  return std::fflush(out);
}
