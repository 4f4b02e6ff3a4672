#include "platform/console_out.h"

#include <unistd.h>

namespace {
std::FILE* console_stream = nullptr;
}

std::FILE* console_out() { return console_stream ? console_stream : stdout; }

void set_console_out(std::FILE* stream) { console_stream = stream; }

void set_console_buffering() {
  if (isatty(STDOUT_FILENO)) std::setvbuf(stdout, nullptr, _IONBF, 0);
}
