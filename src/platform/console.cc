/*
 * Hands every caller the same console: the replacement while one is set, otherwise a terminal
 * built on first use.
 */
#include "platform/console.h"

#include "platform/terminal_console.h"

namespace {
console* replacement_console = nullptr;
}

console& the_console() {
  if (replacement_console) return *replacement_console;
  static terminal_console terminal;
  return terminal;
}

void set_console(console* replacement) { replacement_console = replacement; }
