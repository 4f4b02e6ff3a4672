#include "platform/terminal_codes.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalCodes, DosColoursBecomeSgrColours) {
  const struct {
    unsigned char attr;
    const char* sgr;
  } cases[] = {
      {0x4F, "\x1b[0;97;41m"},  // white on red
      {0x70, "\x1b[0;30;47m"},  // black on light grey
      {0x07, "\x1b[0m"},        // the normal colours
      {0x1E, "\x1b[0;93;44m"},  // yellow on blue
      {0x83, "\x1b[0;36;100m"}, // cyan on dark grey
      {0x00, "\x1b[0;30;40m"},
  };
  for (const auto& c : cases) EXPECT_EQ(colours_of(c.attr), c.sgr) << int(c.attr);
}

TEST(TerminalCodes, CursorPlacementNamesRowThenColumn) {
  EXPECT_EQ(cursor_to(35, 1), "\x1b[1;35H");
  EXPECT_EQ(cursor_to(1, 25), "\x1b[25;1H");
}

}  // namespace
