/*
 * Builds control sequences as strings for the caller to send; nothing is remembered between calls.
 */
#include "platform/terminal_codes.h"

#include "platform/screen_model.h"

namespace {
// DOS orders its colours blue, green, red; ANSI red, green, blue.
constexpr int ansi_of_dos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}

std::string cursor_to(int col, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

std::string colours_of(unsigned char attr) {
  if (attr == normal_attr) return normal_colours;
  const int fg = attr & 0x0F;
  const int bg = attr >> 4;
  // For 0x1E, foreground 14 gives 90 + 3 and background 1 gives 40 + 4: "0;93;44".
  const int fg_code = (fg & 8 ? 90 : 30) + ansi_of_dos[fg & 7];
  const int bg_code = (bg & 8 ? 100 : 40) + ansi_of_dos[bg & 7];
  return "\x1b[0;" + std::to_string(fg_code) + ";" + std::to_string(bg_code) +
         "m";
}
