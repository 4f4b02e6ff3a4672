// The words a usage message shows: controls made visible, the rest kept.
#include "options/shown_word.h"

#include <gtest/gtest.h>

TEST(ShownWord, ControlsAreVisibleEverythingElseAsGiven) {
  const struct {
    std::string word, shown;
  } rows[] = {
      {"--width", "--width"},
      {"\x1b]0;X\a", "^[]0;X^G"},
      {std::string("a\0b", 3), "a^@b"},
      {"\x7f", "^?"},
      {"caf\xc3\xa9 60", "caf\xc3\xa9 60"},
  };
  for (const auto& r : rows) EXPECT_EQ(shown_word(r.word), r.shown) << r.shown;
}
