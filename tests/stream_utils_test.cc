/*
 * Checks two readers that split a byte stream, one into identifiers and the other into lines. Both
 * fill a buffer of the caller; the identifier reader also hands back the word's length and the
 * character that ended it. The tests pin down what a caller can tell apart by the result, above
 * all the end of the stream and a real 0xFF byte.
 */
#include "support/stream_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/console_capture.h"

namespace {

TEST(StreamUtils, ReadIdentifierWordByWord) {
  std::FILE* in = stream_of("  alpha beta");
  char buffer[16];
  std::int16_t length = -1;
  char last = 'z';

  EXPECT_EQ(read_identifier(in, buffer, length, last), 1);
  EXPECT_STREQ(buffer, "alpha");
  EXPECT_EQ(length, 5);
  EXPECT_EQ(last, ' ');

  // A result of 0 says that the stream ended, not that no word was read: beta is delivered along
  // with it.
  EXPECT_EQ(read_identifier(in, buffer, length, last), 0);
  EXPECT_STREQ(buffer, "beta");
  EXPECT_EQ(length, 4);
  EXPECT_EQ(static_cast<unsigned char>(last), 0xFF);

  // Nothing left: the earlier word stays where it was.
  last = 'z';
  EXPECT_EQ(read_identifier(in, buffer, length, last), 0);
  EXPECT_STREQ(buffer, "beta");
  EXPECT_EQ(length, 4);
  EXPECT_EQ(last, 'z');
  std::fclose(in);
}

TEST(StreamUtils, ReadIdentifierConsumesTheCharacterThatEndsTheWord) {
  struct row {
    std::string input;
    std::int16_t result;
    const char* word;
    unsigned char last;
    int next;  // the next byte left in the stream
  };
  // Two rows end with 0xFF under different results: 1 means that the byte was in the stream, 0
  // that the stream ran out.
  const row rows[] = {
      {"ab.cd", 1, "ab", '.', 'c'},
      {"\xE9\xA0_x9\xE9q", 1, "_x9", 0xE9, 'q'},  // high bytes are no letters
      {"w\xFFz", 1, "w", 0xFF, 'z'},  // a 0xFF byte is data, not the end
      {"-+.word", 0, "word", 0xFF, EOF},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    std::FILE* in = stream_of(r.input);
    char buffer[16];
    std::int16_t length = -1;
    char last = 0;
    EXPECT_EQ(read_identifier(in, buffer, length, last), r.result);
    EXPECT_STREQ(buffer, r.word);
    EXPECT_EQ(length, static_cast<std::int16_t>(std::strlen(r.word)));
    EXPECT_EQ(static_cast<unsigned char>(last), r.last);
    EXPECT_EQ(std::getc(in), r.next);
    std::fclose(in);
  }
}

TEST(StreamUtils, ReadIdentifierWithNoWordLeavesItsOutputsAlone) {
  for (const std::string input : {"", " \t\n.,\xE9"}) {
    std::FILE* in = stream_of(input);
    // Preset values that must survive, since a call that finds no word writes nothing.
    char buffer[16] = "kept";
    std::int16_t length = 4;
    char last = 'z';
    EXPECT_EQ(read_identifier(in, buffer, length, last), 0);
    EXPECT_STREQ(buffer, "kept");
    EXPECT_EQ(length, 4);
    EXPECT_EQ(last, 'z');
    std::fclose(in);
  }
}

TEST(StreamUtils, ReadTextLineSplitsAtLineFeeds) {
  struct line {
    std::string text;
    std::int16_t result;
  };
  struct row {
    std::string input;
    std::vector<line> lines;  // successive calls, the last one at the end
  };
  // A line without a line feed at its end is delivered with -1, like two, so the buffer has to be
  // looked at even then. An empty line in the middle gives 0.
  const row rows[] = {
      {"one\n\ntwo", {{"one", 3}, {"", 0}, {"two", -1}, {"", -1}}},
      {"last\n", {{"last", 4}, {"", -1}}},
      {"a\r\nb\r", {{"a\r", 2}, {"b\r", -1}}},  // CR is data
      {"\xFFx\n", {{"\xFFx", 2}, {"", -1}}},    // 0xFF is data
      {std::string("a\0b\n", 4), {{std::string("a\0b", 3), 3}}},
      {"", {{"", -1}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    std::FILE* in = stream_of(r.input);
    for (const line& l : r.lines) {
      char buffer[16];
      // The filler makes sure that the terminating zero checked below was written by this call.
      std::memset(buffer, '#', sizeof buffer);
      EXPECT_EQ(read_text_line(in, buffer), l.result);
      // Built by length, one byte past the text, so a zero byte inside the line does not cut the
      // comparison short.
      EXPECT_EQ(std::string(buffer, l.text.size() + 1),
                l.text + std::string(1, '\0'));
    }
    std::fclose(in);
  }
}

}  // namespace
