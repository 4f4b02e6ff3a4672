// The check line of an encoding: its records at every width read back
// whole, and every text that is not one told apart.
#include "encode/check_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The records' texts after their '%', joined, as the decoder joins them.
std::string joined(const std::string& records) {
  std::string all;
  // at + 1 steps over the '%' and end + 2 over the CR LF: for "%ab\r\n%cd\r\n" end is 3, "ab" is
  // taken, and the next record starts at 5. Each record must have its CR LF, because npos + 2
  // would wrap round to 1; the width test asserts this before it calls here.
  for (std::size_t at = 0; at < records.size();) {
    const std::size_t end = records.find("\r\n", at);
    all += records.substr(at + 1, end - at - 1);
    at = end + 2;
  }
  return all;
}

}  // namespace

TEST(CheckLine, ItsRecordsFitEveryWidthAndReadBackWhole) {
  // The last row is the largest 64-bit length with the largest 32-bit CRC, which gives the longest
  // text. A CRC with digits missing matches only as a part, so the zero row also shows that
  // leading zeros are written.
  const check_values values[] = {{0, 0}, {1646, 0x1a2b3c4d}, {18446744073709551615u, 0xffffffff}};
  for (const check_values& v : values) {
    EXPECT_EQ(check_text(v).rfind("ruvek-check: " + std::to_string(v.length) + " bytes, crc32 ", 0),
              0u);
    // At width 2 a record is '%' and one character, so a blank of the text has to end some record;
    // the test for a final blank therefore starts at 14.
    for (std::size_t width = 2; width <= 255; ++width) {
      std::string out;
      const int records = check_records(v, width, out);
      ASSERT_GT(records, 0);
      std::size_t count = 0;
      for (std::size_t at = 0; at < out.size(); ++count) {
        const std::size_t end = out.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - at, width);
        EXPECT_EQ(out[at], '%');
        // At the widths of an encoding no record ends in a blank, which a
        // record system may take away.
        if (width >= 14) {
          EXPECT_NE(out[end - 1], ' ');
        }
        at = end + 2;
      }
      EXPECT_EQ(count, static_cast<std::size_t>(records));
      check_values read;
      EXPECT_EQ(match_check(joined(out), read), check_match::whole) << width;
      EXPECT_EQ(read.length, v.length);
      EXPECT_EQ(read.crc, v.crc);
      if (width >= 14) {
        EXPECT_TRUE(begins_check(out.substr(0, out.find("\r\n"))));
      }
    }
  }
  std::string one;
  // The whole line is 40 characters, so one record of 79 holds it.
  EXPECT_EQ(check_records({1646, 0x1a2b3c4d}, 79, one), 1);
  EXPECT_EQ(one, "%ruvek-check: 1646 bytes, crc32 1a2b3c4d\r\n");
}

TEST(CheckLine, TextsThatAreNotAWholeCheck) {
  // A part is a text that further characters could still complete; a broken one is wrong whatever
  // follows. Twenty nines exceed the largest 64-bit length, 18446744073709551615, so that row is
  // broken although its form is right.
  const struct {
    std::string text;
    check_match match;
  } rows[] = {
      {"ruvek-check: 4 bytes, crc32 ed82cd11", check_match::whole},
      {"ruvek-check:", check_match::part},
      {"ruvek-check: 16", check_match::part},
      {"ruvek-check: 4 bytes, crc32 ed8", check_match::part},
      {"ruvek-check: 4 bytes, crc32 ed82cd111", check_match::broken},
      {"ruvek-check: 4 bytes, crc32 ED82CD11", check_match::broken},
      {"ruvek-check: four bytes, crc32 ed82cd11", check_match::broken},
      {"ruvek-check:  4 bytes, crc32 ed82cd11", check_match::broken},
      {"ruvek-check: 4 bytes crc32 ed82cd11", check_match::broken},
      {"ruvek-check: 99999999999999999999 bytes, crc32 ed82cd11", check_match::broken},
      {"ruvek-chock", check_match::broken},
  };
  for (const auto& r : rows) {
    check_values v;
    EXPECT_EQ(match_check(r.text, v), r.match) << r.text;
  }
  // The marker counts from its 13th character, the colon, and directly after a single '%'.
  EXPECT_TRUE(begins_check("%ruvek-check:"));
  EXPECT_FALSE(begins_check("%%ruvek-check:"));
  EXPECT_FALSE(begins_check("%ruvek-check"));
}
