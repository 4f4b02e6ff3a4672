#include "support/case_text.h"

#include <gtest/gtest.h>

TEST(CaseText, ChangesAsciiLettersOnly) {
  struct row {
    std::string text, upper, lower;
  };
  const row rows[] = {
      {"", "", ""},
      {"aBz.AZ_09", "ABZ.AZ_09", "abz.az_09"},
      // The bytes next to the letter ranges and the high half stay.
      {"@[`{\xe4\xc4\xff", "@[`{\xe4\xc4\xff", "@[`{\xe4\xc4\xff"},
      {std::string("a\0B", 3), std::string("A\0B", 3), std::string("a\0b", 3)},
  };
  for (const row& r : rows) {
    std::string up = r.text, down = r.text;
    upcase_text(up);
    downcase_text(down);
    EXPECT_EQ(up, r.upper) << r.text;
    EXPECT_EQ(down, r.lower) << r.text;
  }
}
