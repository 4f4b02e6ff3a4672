#include "support/visible_text.h"

#include <gtest/gtest.h>

TEST(VisibleText, ControlCharactersAreShownVisibly) {
  using namespace std::string_literals;
  struct row {
    std::string text;
    bool utf8;
    std::string shown;
  };
  const row rows[] = {
      {"plain name.ps", false, "plain name.ps"},
      // A title, a bell and a screen clear, as a hostile file name holds.
      {"evil\x1b]0;PWNED\a\x1b[2Jx.ps", false, "evil^[]0;PWNED^G^[[2Jx.ps"},
      {"\x1b" "c", true, "^[c"},
      {"a\0b\r\n\t\x7f"s, false, "a^@b^M^J^I^?"},
      {"\x1f ~", false, "^_ ~"},
      // C1 bytes: shown on a code page console, passed on a UTF-8 one,
      // where they are parts of characters.
      {"\x9b" "2J\x80\x9f\xa0\xff", false, "\\x9B2J\\x80\\x9F\xa0\xff"},
      {"caf\xc3\xa9 \xe2\x94\x80", true, "caf\xc3\xa9 \xe2\x94\x80"},
      {"caf\xc3\xa9", false, "caf\xc3\xa9"},
      // A C1 control written in UTF-8 (U+009B) is a control there.
      {"\xc2\x9b" "2J \xc2\xa0", true, "\\xC2\\x9B2J \xc2\xa0"},
      {"\xc2", true, "\xc2"},
  };
  for (const row& r : rows)
    EXPECT_EQ(visible_text_for(r.text, r.utf8), r.shown) << r.text;
}
