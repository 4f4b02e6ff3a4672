/*
 * Checks the exact bytes of a status line: an optional line feed, a carriage return, the joined
 * texts padded with spaces to 79 columns, another carriage return and an optional line feed.
 */
#include "help/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "support/console_capture.h"

namespace {

TEST(StatusLine, FillsSeventyNineColumnsBetweenCarriageReturns) {
  struct {
    std::string out;
    std::string expected;
  } cases[4];
  {
    console_capture c;
    status_line(1, 1, 1, "Writing file \"help\"...");
    // The text has 22 characters, so 57 spaces fill it up to 79.
    cases[0] = {c.text(), "\n\rWriting file \"help\"..." + std::string(57, ' ') + "\r\n"};
  }
  {
    console_capture c;
    status_line(0, 1, 1, "Done");
    cases[1] = {c.text(), "\rDone" + std::string(75, ' ') + "\r\n"};
  }
  {
    console_capture c;
    status_line(0, 0, 0);
    cases[2] = {c.text(), "\r" + std::string(79, ' ') + "\r"};
  }
  {
    console_capture c;
    const std::string long_text(80, 'x');
    // The texts come to 89 characters, so they get no padding and are not cut. Percent signs come
    // out as they are.
    status_line(1, 0, 3, "100% ", "a%sb", long_text.c_str());
    cases[3] = {c.text(), "\n\r100% a%sb" + long_text + "\r"};
  }
  for (const auto& c : cases) EXPECT_EQ(c.out, c.expected);
}

TEST(StatusLine, SeveralTextsShareTheWidth) {
  console_capture c;
  EXPECT_EQ(status_line(0, 0, 2, "abc", "de"), 0);
  EXPECT_EQ(c.text(), "\rabcde" + std::string(74, ' ') + "\r");
}

}  // namespace
