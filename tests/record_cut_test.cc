#include "cut/record_cut.h"

#include <gtest/gtest.h>

#include <string>

#include "scan/ps_scanner.h"

namespace {

// The first 80 characters (the default window) of text as a record, with the scanner's classes;
// the rest of text follows it.
struct cut_case {
  record_text r;
  std::string rest;
  std::string rest_cls;

  explicit cut_case(const std::string& text) {
    ps_scan s;
    for (std::size_t i = 0; i < text.size(); ++i) {
      int k = ps_step(s, static_cast<unsigned char>(text[i]));
      unsigned char cls = static_cast<unsigned char>(k == ps_dropped ? psc_code : k);
      if (i < default_window) {
        r.append(text[i], cls);
      } else {
        rest += text[i];
        rest_cls += static_cast<char>(cls);
      }
    }
  }
  // The cut, with the rest split between the two pieces at split.
  cut_choice cut(int front_line_start, std::size_t split = 0) const {
    text_after after;
    split = split < rest.size() ? split : rest.size();
    after.text[0] = rest.data();
    after.cls[0] = reinterpret_cast<const unsigned char*>(rest_cls.data());
    after.len[0] = split;
    after.text[1] = rest.data() + split;
    after.cls[1] = reinterpret_cast<const unsigned char*>(rest_cls.data()) + split;
    after.len[1] = rest.size() - split;
    return choose_cut(r, front_line_start, after);
  }
};

std::string hex(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += "0123456789abcdef"[i * 7 % 16];
  return s;
}

}  // namespace

TEST(ChooseCut, RunsOfHexDigitsBetweenWhiteSpaceOrEndedByAnAngleBracket) {
  struct row {
    const char* name;
    std::string text;
    int front_line_start;
    std::size_t keep;  // 0: no cut
  };
  const row rows[] = {
      {"80 digits that begin a line", hex(80) + "\r\n", 1, 79},
      {"80 digits that do not begin a line", hex(80) + "\r\n", 0, 0},
      {"after a blank, 80 digits", " " + hex(80) + "\n", 0, 79},
      {"after two blanks, 80 digits", "  " + hex(80) + " x", 0, 79},
      {"after a blank, 79 digits", " " + hex(79) + "\n", 0, 0},
      {"after a blank, 80 digits and a name", " " + hex(80) + "x", 0, 0},
      {"after a blank, 80 digits and a slash", " " + hex(80) + "/x", 0, 0},
      {"after a letter, digits", "x" + hex(100), 1, 0},
      {"a long run, its end out of sight", " " + hex(400), 0, 79},
      // The end of an ASCIIHexDecode filter's data.
      {"80 digits and a '>' that begin a line", hex(80) + ">\r\n", 1, 79},
      {"after a blank, 90 digits and a '>'", " " + hex(90) + ">", 0, 79},
      {"after a blank, 79 digits and a '>'", " " + hex(79) + ">", 0, 0},
      {"a '>' after a letter after the digits", " " + hex(85) + "x>", 0, 0},
  };
  for (const row& r : rows) {
    cut_case c(r.text);
    for (std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{40}}) {
      cut_choice got = c.cut(r.front_line_start, split);
      EXPECT_EQ(got.kind == cut_none ? 0 : got.keep, r.keep) << r.name << ", split " << split;
      if (r.keep) {
        EXPECT_TRUE(got.hex_run) << r.name;
      }
    }
  }
}

TEST(ChooseCut, TheBlankCutComesFirst) {
  // A blank cut at 10 is taken although a cut before the '/' at 79 fits.
  cut_case c("abcdefghij " + std::string(68, 'k') + "/x");
  cut_choice got = c.cut(1);
  EXPECT_EQ(got.keep, 10u);
  EXPECT_EQ(got.kind, cut_bare);
  EXPECT_FALSE(got.hex_run);
}

// A record outside the limits every cut assumes is a fault of the
// caller's: a debug build stops there; a release build gives no cut (the
// break error) rather than read outside the record.
TEST(ChooseCutDeathTest, ARecordOutsideItsLimitsIsNotCut) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct row {
    const char* name;
    std::size_t window;
    std::size_t len;
  };
  const row rows[] = {
      {"no window", 0, 0},
      {"a window of one", 1, 1},
      {"past the arrays", max_window + 1, max_window + 1},
      {"fewer characters than the window", 80, 40},
      {"two more than the window", 80, 82},
  };
  for (const row& r : rows) {
    record_text t;
    t.window = r.window;
    t.len = r.len;
    for (std::size_t i = 0; i < sizeof t.ch; ++i) {
      t.ch[i] = i % 9 == 8 ? ' ' : 'a';  // blank cuts everywhere
      t.cls[i] = psc_code;
    }
    [[maybe_unused]] cut_choice got;
    got.kind = cut_bare;
    EXPECT_DEBUG_DEATH(got = choose_cut(t, true, text_after{}), "check failed: always")
        << r.name;
#ifdef NDEBUG
    EXPECT_EQ(got.kind, cut_none) << r.name;
    EXPECT_EQ(got.keep, 0u) << r.name;
#endif
  }
}
