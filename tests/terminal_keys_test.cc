/*
 * Feeds byte strings to the terminal key decoder and compares the key codes it appends to a
 * vector. The decoder keeps its state in a key_decoder between bytes, so a sequence may be split
 * over calls, and a timeout call settles whatever is still pending. Extended keys come out as two
 * codes, 0 and then a scan code.
 */
#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The keys decoded from bytes that arrive together, then a pause.
std::vector<int> decode(const std::string& bytes, key_decoder& d) {
  std::vector<int> keys;
  // Unsigned, so that byte 0xE9 arrives as 233 and not as a negative number where char is signed.
  for (unsigned char b : bytes) decode_key_byte(d, b, keys);
  decode_key_timeout(d, keys);
  return keys;
}

std::vector<int> decode(const std::string& bytes) {
  key_decoder d;
  return decode(bytes, d);
}

std::vector<int> ext(int scan) { return {0, scan}; }

TEST(TerminalKeys, SequencesOfXtermAndTmuxBecomeExtendedKeys) {
  const struct {
    const char* bytes;
    int scan;
  } cases[] = {
      {"\x1b[A", 72},   {"\x1bOA", 72},   {"\x1b[B", 80},   {"\x1bOB", 80},
      {"\x1b[C", 77},   {"\x1b[D", 75},   {"\x1b[5~", 73},  {"\x1b[6~", 81},
      {"\x1b[H", 71},   {"\x1bOH", 71},   {"\x1b[1~", 71},  {"\x1b[7~", 71},
      {"\x1b[F", 79},   {"\x1bOF", 79},   {"\x1b[4~", 79},  {"\x1b[8~", 79},
      {"\x1b[1;5A", 72}, {"\x1b[5;2~", 73}, {"\x1b[2~", 82}, {"\x1b[3~", 83},
      {"\x1bOP", 59},   {"\x1b[15~", 63}, {"\x1b[21~", 68}, {"\x1b[24~", 134},
      {"\x1b[[A", 59},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decode(c.bytes), ext(c.scan)) << &c.bytes[1];
}

TEST(TerminalKeys, OrdinaryKeysAreTheirBytes) {
  EXPECT_EQ(decode("qQ \r"), (std::vector<int>{'q', 'Q', ' ', '\r'}));
  // The explicit length keeps the leading NUL, which would otherwise end the literal.
  EXPECT_EQ(decode(std::string("\0\xe9", 2)), (std::vector<int>{0, 0xE9}));
}

TEST(TerminalKeys, ALoneEscapeIsTheEscKeyOnceNothingFollows) {
  key_decoder d;
  std::vector<int> keys;
  decode_key_byte(d, 0x1B, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoding_sequence(d), 1);
  decode_key_timeout(d, keys);
  EXPECT_EQ(keys, std::vector<int>{27});
  EXPECT_EQ(decoding_sequence(d), 0);
  // Esc followed by a key that begins no sequence, and two Escs.
  EXPECT_EQ(decode("\x1bq"), (std::vector<int>{27, 'q'}));
  // The second Esc settles the first as 27 and itself begins the sequence for 0, 80.
  EXPECT_EQ(decode("\x1b\x1b[B"), (std::vector<int>{27, 0, 80}));
  // Cut off right after the bracket, both bytes come back as keys; with parameters begun, as in
  // "\x1b[12;3", the timeout drops them all.
  EXPECT_EQ(decode("\x1b["), (std::vector<int>{27, '['}));
}

TEST(TerminalKeys, SequencesThatNameNoKeyAreDroppedWhole) {
  EXPECT_EQ(decode("\x1b[99~x"), std::vector<int>{'x'});
  EXPECT_EQ(decode("\x1b[?1;2cx"), std::vector<int>{'x'});
  EXPECT_EQ(decode("\x1b[12;3"), std::vector<int>{});
}

TEST(TerminalKeys, CursorReportsAreNotKeys) {
  key_decoder d;
  // The caller's own decoder is passed because the reported row and column are left in it.
  EXPECT_EQ(decode("a\x1b[12;34Rb", d), (std::vector<int>{'a', 'b'}));
  EXPECT_EQ(d.report_row, 12);
  EXPECT_EQ(d.report_col, 34);
}

}  // namespace
