/*
 * Checks how input becomes text in two stages: fills read a stream into a file buffer, dropping
 * comments on the way, and top-ups copy from that buffer's cursor onto the end of a line buffer,
 * filling again when it runs dry. A fill_state carries string, comment and read-ahead state from
 * one fill to the next, so one input needs one state for all its fills. The plain variants take no
 * such state and store comments as they come. The tests compare stored text, characters taken,
 * characters dropped and the end flag, since callers loop on that flag and not on a short or empty
 * buffer.
 */
#include "reference/file_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/console_capture.h"

namespace {

struct fill_result {
  std::string stored;
  std::uint64_t taken;
  std::int64_t comments;
  int end_flag;
  std::int64_t depth;
};

// Buffers for one extra character, because a fill writes a NUL after the text even when the text
// has the full file_buff_size. The vectors must stay declared before buff, whose initializer takes
// their addresses; a copy of this struct would still point into the original's vectors.
struct fixture_buffers {
  std::vector<char> data = std::vector<char>(file_buff_size + 1);
  std::vector<unsigned char> cls = std::vector<unsigned char>(file_buff_size + 1);
  file_buff buff{data.data(), 0, 0, cls.data()};
};

// Makes a single fill from a fresh state. The end flag starts at 7 and the comment count at -1,
// values no row expects, so a fill that left either unset would show.
fill_result fill(const std::string& input, std::uint32_t maximum = file_buff_size) {
  fixture_buffers b;
  fill_state st;
  std::FILE* in = stream_of(input);
  int end_flag = 7;
  std::int64_t comments = -1;
  std::uint64_t taken =
      fill_file_buff(in, ftype_binary, maximum, b.buff, end_flag, comments, st);
  std::fclose(in);
  EXPECT_EQ(b.data[b.buff.length], '\0');
  // Depth counts only when the fill ends inside a string; in any other mode 0 is reported,
  // whatever the scan holds.
  return {std::string(b.data.data(), b.buff.length), taken, comments, end_flag,
          st.scan.mode == psm_string ? st.scan.depth : 0};
}

// The stored text and classes of a whole input taken in fills of maximum.
std::string stored_in_fills(const std::string& input, std::uint32_t maximum,
                            std::string* classes = nullptr, int keep = 0) {
  // One state serves all the fills: a string, an escape or a comment may be cut by the end of a
  // fill, and a fresh state would take up the rest as program text.
  fixture_buffers b;
  fill_state st;
  st.scan.keep_comments = keep;
  std::FILE* in = stream_of(input);
  std::string stored;
  // The end flag ends the loop, not an empty fill: an input that exactly fills the last buffer
  // needs one more fill, which stores nothing and meets the end.
  for (int end_flag = 0; !end_flag;) {
    std::int64_t comments = 0;
    fill_file_buff(in, ftype_binary, maximum, b.buff, end_flag, comments, st);
    stored.append(b.data.data(), b.buff.length);
    // Classes become characters from '0' on, one for each stored byte, so that a mismatch prints
    // readably. They are appended, so the caller passes an empty string.
    if (classes)
      for (std::size_t i = 0; i < b.buff.length; ++i)
        *classes += static_cast<char>('0' + b.cls[i]);
  }
  std::fclose(in);
  return stored;
}

}  // namespace

TEST(FillFileBuff, CommentsAndStringLiterals) {
  struct row {
    const char* name;
    std::string input, stored;
    std::uint64_t taken;
    std::int64_t comments, depth;
  };
  // The length is given because the literal holds NULs; without it the string would end after "a".
  const std::string nul_text("a\0b\0\r\n", 6);
  // Taken counts what was read, stored or not, and comments counts the dropped part from the
  // percent sign up to, but without, the line end. In the first row 14 characters are read,
  // "%1234567" makes 8, and the 6 of "abcd\r\n" are stored. The row with depth 1 ends inside the
  // string its last "(" opens; the ")" before it does not take the depth below zero.
  const row rows[] = {
      {"comment dropped, line end kept", "abcd%1234567\r\n", "abcd\r\n", 14, 8, 0},
      {"comment ended by a lone LF", "x %y\nz", "x \nz", 6, 2, 0},
      {"percent inside a string", "(a % b) %c\r\n", "(a % b) \r\n", 12, 2, 0},
      {"escaped close keeps the string open", "(a\\) %b) %c", "(a\\) %b) ", 11, 2, 0},
      {"escaped backslash closes the string", "(a\\\\) %b", "(a\\\\) ", 8, 2, 0},
      {"nested parentheses", "((x) %y) %z", "((x) %y) ", 11, 2, 0},
      {"unmatched close is program text", ") %a\r\n( %b", ") \r\n( %b", 10, 2, 1},
      {"parentheses inside a comment are not looked at", "%(\r\n%c", "\r\n", 6, 4, 0},
      {"comment to the end of the input", "ab%cd", "ab", 5, 3, 0},
      {"NUL and 0xFF bytes are data", nul_text + "\xff%", nul_text + "\xff", 8, 1, 0},
      {"empty input", "", "", 0, 0, 0},
  };
  for (const row& r : rows) {
    fill_result got = fill(r.input);
    EXPECT_EQ(got.stored, r.stored) << r.name;
    EXPECT_EQ(got.taken, r.taken) << r.name;
    EXPECT_EQ(got.comments, r.comments) << r.name;
    EXPECT_EQ(got.depth, r.depth) << r.name;
    EXPECT_EQ(got.end_flag, 1) << r.name;
  }
}

TEST(FillFileBuff, StopsAtTheMaximumButFinishesAComment) {
  // Exactly the maximum: all stored, the end not yet met.
  fill_result full = fill(std::string(54000, 'x'));
  EXPECT_EQ(full.stored.size(), 54000u);
  EXPECT_EQ(full.taken, 54000u);
  EXPECT_EQ(full.end_flag, 0);

  // A comment begun before the maximum is read to its end.
  fill_result over = fill("ab%123456\rcd", 4);
  // The maximum of 4 falls just after "%1". The fill goes on through the comment and its CR, so it
  // takes 2 + 7 + 1 = 10 characters and leaves "cd" for a later fill.
  EXPECT_EQ(over.stored, "ab\r");
  EXPECT_EQ(over.taken, 10u);
  EXPECT_EQ(over.comments, 7);
  EXPECT_EQ(over.end_flag, 0);
}

TEST(FillFileBuff, FillsOfAnySizeStoreTheSame) {
  // Escapes, strings, ASCII85 data judged by a look ahead, kept comments:
  // where a fill ends changes nothing.
  const std::string input =
      "%!PS\r\n(a\\) %x) %y\n(b\\\\) %z\n"
      "/F currentfile /ASCII85Decode filter def\n%(!!z\n~> %v\n%%EOF\n";
  // One large fill gives the text and classes to match. The small maxima then put the end of a
  // fill inside escapes, comments, CR LF pairs and the ASCII85 line.
  for (int keep : {0, 1}) {
    std::string want_classes;
    const std::string want = stored_in_fills(input, file_buff_size, &want_classes, keep);
    for (std::uint32_t maximum : {1u, 2u, 3u, 7u, 64u}) {
      std::string classes;
      EXPECT_EQ(stored_in_fills(input, maximum, &classes, keep), want) << maximum;
      EXPECT_EQ(classes, want_classes) << maximum;
    }
  }
  // "%(!!z" stays because it is data after the ASCII85Decode line; once "~>" has ended the data,
  // "%v" and "%%EOF" are dropped as comments again.
  EXPECT_EQ(stored_in_fills(input, 5),
            "\r\n(a\\) %x) \n(b\\\\) \n"
            "/F currentfile /ASCII85Decode filter def\n%(!!z\n~> \n\n");
  EXPECT_EQ(stored_in_fills(input, 5, nullptr, 1).substr(0, 6), "%!PS\r\n");
}

TEST(FillFileBuff, TheNextCharacterAloneAndTheEndOfTheInput) {
  fixture_buffers b;
  fill_state st;
  std::FILE* in = stream_of("%c\nx");
  std::int64_t dropped = -1;
  // One call passes over the whole comment to reach a character it can store: "%c" is dropped,
  // counted as 2, and the LF is stored.
  ASSERT_EQ(fill_next_character(in, b.buff, st, dropped), 1);
  EXPECT_EQ(std::string(b.data.data(), b.buff.length), "\n");
  EXPECT_EQ(dropped, 2);
  EXPECT_FALSE(fill_input_ended(in, st));
  ASSERT_EQ(fill_next_character(in, b.buff, st, dropped), 1);
  EXPECT_EQ(b.data[0], 'x');
  EXPECT_EQ(fill_next_character(in, b.buff, st, dropped), 0);
  EXPECT_EQ(b.buff.length, 0u);
  EXPECT_TRUE(fill_input_ended(in, st));
  std::fclose(in);
  // Bytes read ahead to judge a line are input still to come.
  in = stream_of("/ASCII85Decode\nab");
  fill_state ahead;
  int end_flag = 0;
  std::int64_t comments = 0;
  // The maximum of 15 is "/ASCII85Decode" with its LF, so the fill ends right where the next line
  // has to be judged, with "ab" still to be stored.
  fill_file_buff(in, ftype_binary, 15, b.buff, end_flag, comments, ahead);
  EXPECT_EQ(end_flag, 0);
  std::int64_t ignored = 0;
  ASSERT_EQ(fill_next_character(in, b.buff, ahead, ignored), 1);
  // The stream is at its end after "a" is given out, but "b" still waits in the state. std::feof
  // alone would lose it, which is why the end is asked of the stream and the state together.
  EXPECT_TRUE(std::feof(in));
  EXPECT_FALSE(fill_input_ended(in, ahead));
  std::fclose(in);
}

// A bad ftype is a fault of the caller's: a debug build stops there; a
// release build reads nothing, changes nothing and, as the record
// processing always does, prints nothing.
TEST(FillFileBuffDeathTest, BadFtypeIsRefusedWithoutReading) {
  // The threadsafe style starts the test binary afresh for the child instead of running on from a
  // bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  console_capture console;
  fixture_buffers b;
  b.buff.length = 3;
  std::FILE* in = stream_of("abc");
  int end_flag = 0;
  std::int64_t comments = 42;
  fill_state st;
  st.scan.depth = 2;
  // In a debug build the calls run in the child, so these variables are assigned there and never
  // read here; hence maybe_unused. The start value 7 lets a returned 0 be told from no assignment.
  [[maybe_unused]] std::uint64_t stripped = 7, plain = 7;
  EXPECT_DEBUG_DEATH(stripped = fill_file_buff(in, 2, 100, b.buff, end_flag, comments, st),
                     "check failed: always");
  EXPECT_DEBUG_DEATH(plain = fill_file_buff_plain(in, -1, 100, b.buff, end_flag),
                     "check failed: always");
#ifdef NDEBUG
  EXPECT_EQ(stripped, 0u);
  EXPECT_EQ(plain, 0u);
  EXPECT_EQ(end_flag, 1);
#endif
  // These hold in both builds: in a debug build the child's changes do not reach this process, and
  // in a release build the refused calls ran here and must have touched nothing, not even the
  // stream's position.
  EXPECT_EQ(comments, 42);
  EXPECT_EQ(st.scan.depth, 2);
  EXPECT_EQ(b.buff.length, 3u);
  EXPECT_EQ(std::getc(in), 'a');
  std::fclose(in);
  EXPECT_EQ(console.text(), "");
}

TEST(FillFileBuffPlain, StoresEverythingAndCountsTextLineEndsTwice) {
  fixture_buffers b;
  int end_flag = 0;
  std::FILE* in = stream_of("a%b\nc");
  EXPECT_EQ(fill_file_buff_plain(in, ftype_binary, 100, b.buff, end_flag), 5u);
  EXPECT_EQ(std::string(b.data.data(), b.buff.length), "a%b\nc");
  EXPECT_EQ(end_flag, 1);
  // Besides going back to the start, rewind clears the end-of-file mark the first fill left.
  std::rewind(in);
  // Four characters are stored but 5 are returned, as in text mode the LF counts for two.
  EXPECT_EQ(fill_file_buff_plain(in, ftype_text, 4, b.buff, end_flag), 5u);
  EXPECT_EQ(std::string(b.data.data(), b.buff.length), "a%b\n");
  EXPECT_EQ(end_flag, 0);
  std::fclose(in);
}

TEST(CopyN, CopiesAtMostNAndTerminates) {
  char dest[8];
  // Filled with 'z' so that the terminator can only come from the call.
  std::memset(dest, 'z', sizeof dest);
  EXPECT_EQ(::copy_n("abcdef", 3, dest), 3u);
  EXPECT_STREQ(dest, "abc");
  // The view's length bounds the copy, not a NUL within it: 3 are copied although 7 are allowed.
  // The leading :: keeps argument-dependent lookup from bringing in std::copy_n for a
  // std::string_view.
  EXPECT_EQ(::copy_n(std::string_view("a\0b", 3), 7, dest), 3u);
  EXPECT_EQ(std::string(dest, 4), std::string("a\0b\0", 4));
}

namespace {

// Both stages' buffers with the state that has to last from one top-up to the next. As above, the
// vectors come before the buffers that point into them.
struct top_up_fixture {
  std::vector<char> file_data = std::vector<char>(file_buff_size + 1);
  std::vector<char> line_data = std::vector<char>(line_buff_high + 1);
  std::vector<unsigned char> file_cls = std::vector<unsigned char>(file_buff_size + 1);
  std::vector<unsigned char> line_cls = std::vector<unsigned char>(line_buff_high + 1);
  file_buff buff{file_data.data(), 0, 0, file_cls.data()};
  line_buff line{line_data.data(), 0, line_cls.data()};
  int end_flag = 0;
  std::int64_t comments = -1;
  fill_state st;

  std::string text() const { return std::string(line.text, line.length); }
};

// A notice that marks each fill of a top-up with [ before it and ] after.
std::string shown;
void show_mark(const void*) { shown += '['; }
void clear_mark(const void*) { shown += ']'; }
// Both functions ignore their argument and write to shown, which outlasts a test, so a test that
// passes this notice clears shown first.
const reading_notice marks{nullptr, show_mark, clear_mark};

}  // namespace

TEST(RefillLineBuff, CopiesFromTheCursorAndFillsWhenDry) {
  shown.clear();
  top_up_fixture f;
  std::FILE* in = stream_of("12345%x\r\n6789");
  // The first top-up finds the file buffer empty and fills it.
  refill_line_buff(in, ftype_binary, f.buff, file_buff_size, 4, f.line, &marks,
                   f.end_flag, f.comments, f.st);
  EXPECT_EQ(f.text(), "1234");
  EXPECT_EQ(f.comments, 2);
  EXPECT_EQ(f.buff.cursor, 4u);
  EXPECT_EQ(shown, "[]");
  // The next one only copies: no fill, no notice, no comments.
  refill_line_buff(in, ftype_binary, f.buff, file_buff_size, 3, f.line, &marks,
                   f.end_flag, f.comments, f.st);
  // The amount is how many characters to add, not a length to reach: 4 and then 3 more make 7. The
  // comment count is set anew by each top-up, so it falls from 2 to 0 here.
  EXPECT_EQ(f.text(), "12345\r\n");
  EXPECT_EQ(f.comments, 0);
  EXPECT_EQ(shown, "[]");
  // Used up at the end of the input: the end flag, the line stays short.
  refill_line_buff(in, ftype_binary, f.buff, file_buff_size, 80, f.line, nullptr,
                   f.end_flag, f.comments, f.st);
  EXPECT_EQ(f.text(), "12345\r\n6789");
  EXPECT_EQ(f.end_flag, 1);
  // A further top-up at the end is harmless: the flag stays set and the line keeps its text.
  refill_line_buff(in, ftype_binary, f.buff, file_buff_size, 80, f.line, &marks,
                   f.end_flag, f.comments, f.st);
  EXPECT_EQ(f.end_flag, 1);
  EXPECT_EQ(f.text(), "12345\r\n6789");
  EXPECT_EQ(shown, "[]");  // no notice at the end
  std::fclose(in);
}

TEST(RefillLineBuff, FillsAgainWhenAFillIsNearlyAllComment) {
  // One fill of 100 characters holds only a line end after a long comment;
  // the top-up goes on filling instead of leaving a short line mid-token.
  shown.clear();
  top_up_fixture f;
  std::string input = "%" + std::string(120, 'c') + "\nabcdefgh" + std::string(200, 'x');
  std::FILE* in = stream_of(input);
  refill_line_buff(in, ftype_binary, f.buff, 100, 6, f.line, &marks, f.end_flag,
                   f.comments, f.st);
  // The first fill reads past its maximum of 100 to the comment's end and stores just the LF; the
  // other 5 of the 6 characters wanted come from a second fill.
  EXPECT_EQ(f.text(), "\nabcde");
  // The second fill drops nothing, so 121 shows that the counts of a top-up's fills are added up,
  // not replaced by the last.
  EXPECT_EQ(f.comments, 121);
  EXPECT_EQ(f.end_flag, 0);
  EXPECT_EQ(shown, "[][]");
  std::fclose(in);
}

TEST(RefillLineBuffPlain, TopsUpWithoutStripping) {
  top_up_fixture f;
  std::FILE* in = stream_of("a%b");
  refill_line_buff_plain(in, ftype_binary, f.buff, file_buff_size, 80, f.line, nullptr,
                         f.end_flag);
  EXPECT_EQ(f.text(), "a%b");
  EXPECT_EQ(f.end_flag, 1);
  std::fclose(in);
}

TEST(RefillLineBuff, AnInputOfExactlyOneFillMeetsItsEndInALaterFill) {
  shown.clear();
  top_up_fixture f;
  std::FILE* in = stream_of(std::string(54000, 'x'));
  fill_file_buff(in, ftype_binary, file_buff_size, f.buff, f.end_flag, f.comments,
                 f.st);
  ASSERT_EQ(f.end_flag, 0);
  // Moving the cursor stands in for top-ups that used 53990 characters, leaving 10. The fill above
  // was called directly and gave no notice, so the one pair of marks below belongs to the top-up.
  f.buff.cursor = 53990;
  refill_line_buff(in, ftype_binary, f.buff, file_buff_size, 80, f.line, &marks,
                   f.end_flag, f.comments, f.st);
  // The last ten characters, then a fill that stores nothing and meets the end.
  EXPECT_EQ(f.text(), std::string(10, 'x'));
  EXPECT_EQ(f.end_flag, 1);
  EXPECT_EQ(f.buff.length, 0u);
  EXPECT_EQ(shown, "[]");
  std::fclose(in);
}
