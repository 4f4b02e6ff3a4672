/*
 * Runs tables of inputs through helpers for hex conversion, in-place reversal and trimming, tab
 * expansion, token scanning and the blank line test. Tests of bounded output prefill the
 * destination with '#', so that a missing terminator or a byte written too far shows. The scanners
 * advance a position passed by reference, so that successive calls continue where the last one
 * stopped.
 */
#include "support/text_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(TextUtils, HexDigitCoversExactlyZeroToFifteen) {
  struct row {
    std::int16_t d;
    char digit;
  };
  // Both neighbours of the valid range and both 16-bit extremes give NUL instead of a digit.
  const row rows[] = {{0, '0'},   {9, '9'},   {10, 'A'},     {15, 'F'},
                      {16, '\0'}, {-1, '\0'}, {32767, '\0'}, {-32768, '\0'}};
  for (const row& r : rows) EXPECT_EQ(hex_digit(r.d), r.digit) << r.d;
}

TEST(TextUtils, HexConversionsFillOnlyTheirBuffer) {
  // Each call gets a buffer of exactly the documented size followed by a
  // guard byte, prefilled so that a missing NUL or a stale byte shows.
  struct row {
    // Chooses the 32-bit conversion; otherwise the value is narrowed to 16 bits and must fit
    // there.
    bool is_long;
    std::int32_t value;
    const char* text;
  };
  const row rows[] = {
      {false, 255, "FF"},
      {false, 0, "0"},
      {false, -1, ""},
      {false, 1, "1"},
      {false, 16, "10"},
      {false, 0x0ABC, "ABC"},
      {false, 32767, "7FFF"},
      {false, -32768, ""},
      {true, 65536, "10000"},
      {true, -5, ""},
      {true, 0, "0"},
      {true, 0x0FEDCBA9, "FEDCBA9"},
      {true, 2147483647, "7FFFFFFF"},
      {true, -2147483647 - 1, ""},
  };
  for (const row& r : rows) {
    // Eight hex digits and a NUL for 32 bits, four and a NUL for 16, so buffer[size] is the guard
    // byte.
    const std::size_t size = r.is_long ? 9 : 5;
    char buffer[10];
    std::memset(buffer, '#', sizeof buffer);
    const char* result =
        r.is_long ? long_to_hex(r.value, buffer)
                  : int_to_hex(static_cast<std::int16_t>(r.value), buffer);
    EXPECT_EQ(result, buffer);
    EXPECT_STREQ(buffer, r.text) << r.value;
    EXPECT_EQ(buffer[size], '#') << r.value;
  }
}

TEST(TextUtils, ReverseStringSwapsInPlace) {
  struct row {
    const char* in;
    const char* out;
  };
  // The last 'a' is written \x61 because a plain a after \xE9 would be read as part of that
  // escape.
  const row rows[] = {
      {"abc", "cba"},   {"", ""},
      {"x", "x"},       {"ab", "ba"},
      {"abcd", "dcba"}, {"a\xE9z", "z\xE9\x61"}};  // 8-bit bytes move too
  for (const row& r : rows) {
    std::string s = r.in;
    EXPECT_EQ(reverse_string(s.data()), s.data());
    EXPECT_EQ(s, r.out) << r.in;
  }
}

TEST(TextUtils, TrimLeadingBlanksMovesTheRestToTheFront) {
  struct row {
    const char* in;
    const char* out;
  };
  // Only blanks and tabs are trimmed: a leading LF or CR stops the trimming at once, even with
  // blanks behind it.
  const row rows[] = {
      {" \t ab ", "ab "}, {"  \t", ""},     {"ab", "ab"},       {"", ""},
      {"\tx\ty", "x\ty"}, {"\nab", "\nab"}, {"\r ab", "\r ab"},
  };
  for (const row& r : rows) {
    char buffer[16];
    std::strcpy(buffer, r.in);
    EXPECT_EQ(trim_leading_blanks(buffer), buffer);
    EXPECT_STREQ(buffer, r.out) << r.in;
  }
}

TEST(TextUtils, ExpandTabsWritesUpToItsBound) {
  // written is the destination's expected content: the whole terminated
  // result on success, or the unterminated bytes written before the bound
  // was exceeded (counts -1, -1).
  struct row {
    std::int16_t width;
    const char* source;
    std::int32_t bound;
    std::string written;
    std::int32_t tabs;
    std::int32_t blanks;
  };
  // A tab after one character at width 8 fills columns 2 to 8 with seven blanks, and a tab at a
  // line's start takes all eight.
  const std::string b7(7, ' '), b8(8, ' ');
  // The bound counts result characters without the terminator: "a\tb" at width 8 needs 1 + 7 + 1 =
  // 9. At width 4, "cd" after a line feed uses two columns, so its tab adds two blanks.
  const row rows[] = {
      {8, "a\tb", 100, "a" + b7 + "b", 1, 7},
      {8, "\t", 100, b8, 1, 8},
      {8, "abcdefgh\tx", 100, "abcdefgh" + b8 + "x", 1, 8},
      {4, "ab\ncd\te", 100, "ab\ncd  e", 1, 2},
      {4, "a\r\tb", 100, "a\r  b", 1, 2},  // only a line feed restarts
      {4, "\t\tx", 100, b8 + "x", 2, 8},
      {1, "a\tb", 100, "a b", 1, 1},
      {8, "abc", 100, "abc", 0, 0},
      {0, "a\tb", 100, "ab", 1, 0},
      {-3, "a\tb", 100, "ab", 1, 0},  // negative width: tabs dropped
      // Bound exactly met, then one short.
      {8, "a\tb", 9, "a" + b7 + "b", 1, 7},
      {8, "a\tb", 8, "a" + b7, -1, -1},
      {8, "a\tb", 7, "a", -1, -1},  // no part of a tab's blanks
      {8, "abc", 3, "abc", 0, 0},
      {8, "abc", 2, "ab", -1, -1},
      // A dropped tab still takes one character of the bound.
      {0, "a\tb", 3, "ab", 1, 0},
      {0, "a\tb", 2, "a", -1, -1},
      {8, "abc", 0, "", -1, -1},
      {8, "abc", -1, "", -1, -1},
      {8, "", 0, "", 0, 0},
      {8, "", -7, "", 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "width " << r.width << " source \""
                                    << r.source << "\" bound " << r.bound);
    // A bound of 100 exceeds this array, so a new row's result may have at most 62 characters,
    // leaving room for the NUL and the guard.
    char dest[64];
    std::memset(dest, '#', sizeof dest);
    const tab_counts counts = expand_tabs(r.width, r.source, dest, r.bound);
    EXPECT_EQ(counts.tabs, r.tabs);
    EXPECT_EQ(counts.blanks, r.blanks);
    const std::size_t n = r.written.size();
    EXPECT_EQ(std::string(dest, n), r.written);
    const bool ok = r.tabs != -1;
    // On failure no terminator is written, so the byte after the expected content still holds the
    // filler.
    EXPECT_EQ(dest[n], ok ? '\0' : '#');
    if (ok) {
      EXPECT_EQ(dest[n + 1], '#');
    }
  }
}

TEST(TextUtils, ExpandTabsKeepsCountingPastSixteenBitColumns) {
  // 70001 characters put the tab at column 70002; with width 7 the next
  // stop is 70007, six blanks on, which a 16-bit column would miss.
  const std::string source = std::string(70001, 'a') + "\tz";
  std::vector<char> dest(source.size() + 16, '#');
  // The bound is exactly the result's length, 70008. Wrapped to 16 bits, 70001 would become 4465,
  // which leaves 6 when divided by 7, and the tab would yield one blank instead of six.
  const tab_counts counts =
      expand_tabs(7, source.c_str(), dest.data(), 70001 + 6 + 1);
  EXPECT_EQ(counts.tabs, 1);
  EXPECT_EQ(counts.blanks, 6);
  EXPECT_EQ(std::string(dest.data()),
            std::string(70001, 'a') + std::string(6, ' ') + "z");
}

using scanner = std::int16_t (*)(const char*&, char*, std::int16_t&);

TEST(TextUtils, ScanIdentifierWalksThroughTheString) {
  const char* text = "  foo_bar1(x)";
  // The scanner moves this pointer, while text stays at the start for measuring offsets.
  const char* position = text;
  char buffer[16];
  std::int16_t length = -1;

  EXPECT_EQ(scan_identifier(position, buffer, length), 1);
  EXPECT_STREQ(buffer, "foo_bar1");
  EXPECT_EQ(length, 8);
  // Two skipped blanks and eight token characters make 10; the next call skips '(' itself before
  // it reads "x".
  EXPECT_EQ(position - text, 10);  // on '('

  EXPECT_EQ(scan_identifier(position, buffer, length), 1);
  EXPECT_STREQ(buffer, "x");
  EXPECT_EQ(length, 1);
  EXPECT_EQ(position - text, 12);  // on ')'

  EXPECT_EQ(scan_identifier(position, buffer, length), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(position - text, 13);  // on the NUL
  // At the end a further call returns 0 again without moving, so a loop can run until the first 0.
  EXPECT_EQ(scan_identifier(position, buffer, length), 0);
  EXPECT_EQ(position - text, 13);
}

TEST(TextUtils, ScannersTakeTheirOwnCharacterSets) {
  struct row {
    scanner scan;
    const char* name;
    const char* text;
    std::int16_t result;
    const char* token;
    std::ptrdiff_t end;  // where the position is left
  };
  // The file name starts at offset 3 and has 11 characters, so the scan ends at 14; the identifier
  // scan stops at '-', offset 5. Bytes from 0x80 up separate tokens, and a scan that finds nothing
  // ends on the NUL.
  const row rows[] = {
      {scan_file_name, "file", "=> my-file.v2+ rest", 1, "my-file.v2+", 14},
      {scan_identifier, "ident", "=> my-file.v2+ rest", 1, "my", 5},
      {scan_identifier, "ident", "9lives", 1, "9lives", 6},
      {scan_identifier, "ident", "\xC4\xE9x\xFF", 1, "x", 3},
      {scan_identifier, "ident", "caf\xE9", 1, "caf", 3},
      {scan_file_name, "file", "\xAA.a\xBB", 1, ".a", 3},
      {scan_identifier, "ident", " .+-\xE9", 0, "", 5},
      {scan_file_name, "file", " ,;=\t", 0, "", 5},
      {scan_file_name, "file", "", 0, "", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.name << " \"" << r.text << "\"");
    const char* position = r.text;
    char buffer[32];
    // Old content and a wrong length show whether a scan without a token still resets both.
    std::strcpy(buffer, "stale");
    std::int16_t length = 99;
    EXPECT_EQ(r.scan(position, buffer, length), r.result);
    EXPECT_STREQ(buffer, r.token);
    EXPECT_EQ(length, static_cast<std::int16_t>(std::strlen(r.token)));
    EXPECT_EQ(position - r.text, r.end);
  }
}

TEST(TextUtils, IsBlankLineAcceptsOnlyBlanksAndTabs) {
  struct row {
    const char* text;
    std::int16_t blank;
  };
  // An empty text counts as blank, but a line end does not, so callers have to strip it first.
  const row rows[] = {{"", 1},   {"   ", 1}, {" \t ", 1}, {" \n", 0},
                      {" x", 0}, {"\r", 0},  {"\xA0", 0}, {"\t\t.", 0}};
  for (const row& r : rows)
    EXPECT_EQ(is_blank_line(r.text), r.blank) << '"' << r.text << '"';
}

}  // namespace
