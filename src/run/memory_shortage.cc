#include "run/memory_shortage.h"

#include <cstdlib>
#include <new>

#include "platform/console_out.h"
#include "support/bell_message.h"
#include "support/run_report.h"

const char* const not_enough_memory_text = "\nNot enough memory!\n";

namespace {

// A new handler rather than a catch of std::bad_alloc: at the lowest limits
// the C++ runtime has no room left for the exception itself, and throwing
// would end the process by SIGABRT. Nothing here allocates: the console's
// stream writes unbuffered when it has no buffer.
[[noreturn]] void report_and_end() {
  // A quiet run's quiet line, written as it stands: building it would
  // allocate.
  if (quiet_run())
    std::fputs("ruvek: not enough memory\n", stderr);
  else
    bell_message(1, console_out(), not_enough_memory_text);
  std::exit(1);
}

}  // namespace

void end_run_when_memory_is_short() { std::set_new_handler(report_and_end); }
