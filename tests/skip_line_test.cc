/*
 * Checks that skipping a line consumes bytes through the first CR or LF and reports whether one
 * came before the end of the stream.
 */
#include "support/skip_line.h"

#include <gtest/gtest.h>

#include "support/console_capture.h"

TEST(SkipLine, StopsJustPastTheFirstCrOrLf) {
  struct row {
    std::string bytes;
    int result;
    int next;  // the character read after the skip
  };
  // CR LF is not taken as a pair: the LF stays for the next read.
  const row rows[] = {
      {"abc\r\ndef", 1, '\n'},
      {"abc\ndef", 1, 'd'},
      {"abc\rdef", 1, 'd'},
      {"\nx", 1, 'x'},
      {"a\tb\f\v c\n", 1, EOF},
      {"abc", 0, EOF},
      {"", 0, EOF},
      {"\xff\xff", 0, EOF},
  };
  for (const row& r : rows) {
    std::FILE* f = stream_of(r.bytes);
    EXPECT_EQ(skip_rest_of_line(f), r.result) << r.bytes;
    EXPECT_EQ(std::getc(f), r.next) << r.bytes;
    std::fclose(f);
  }
}
