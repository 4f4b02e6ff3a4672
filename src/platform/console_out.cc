#include "platform/console_out.h"

#include <unistd.h>

namespace {
std::FILE* console_stream = nullptr;
}

std::FILE* console_out() { return console_stream ? console_stream : stdout; }

void set_console_out(std::FILE* stream) { console_stream = stream; }

void set_console_buffering() {
  if (isatty(STDOUT_FILENO)) std::setvbuf(stdout, nullptr, _IONBF, 0);
  // Standard error is unbuffered from the start: a console of thousands of
  // progress rows would cost a write each.
  if (console_out() == stderr && !isatty(STDERR_FILENO))
    std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
}
