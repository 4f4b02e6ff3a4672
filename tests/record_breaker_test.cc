#include "records/record_breaker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/console_out.h"
#include "platform/console_charset.h"
#include "support/console_capture.h"

namespace {

// One call of the record breaker on a line buffer holding `text`, with
// `file_rest` left in the file buffer and `stream_rest` in the input.
struct breaker {
  std::vector<char> line_data = std::vector<char>(line_buff_high + 1);
  std::vector<char> file_data = std::vector<char>(file_buff_size + 1);
  line_buff line{line_data.data(), 0};
  file_buff file{file_data.data(), 0, 0};
  std::FILE* in = nullptr;
  file_rec output;
  std::string out_path = temp_path("records");
  run_counters counts;
  int end_of_text = 0;

  breaker(const std::string& text, const std::string& file_rest = "",
          const std::string& stream_rest = "") {
    std::memcpy(line.text, text.data(), text.size());
    line.length = text.size();
    std::memcpy(file.data, file_rest.data(), file_rest.size());
    file.length = file_rest.size();
    in = stream_of(stream_rest);
    output.name = out_path;
    output.stream = std::fopen(out_path.c_str(), "wb");
  }
  ~breaker() {
    if (in) std::fclose(in);
    if (output.stream) std::fclose(output.stream);
    std::remove(out_path.c_str());
  }
  void emit() { emit_record(line, output, counts, end_of_text, {&file, in}); }
  std::string written() {
    std::fflush(output.stream);
    return read_file(out_path);
  }
  std::string rest() const { return std::string(line.text, line.length); }
  std::string stream_left() {
    std::string s;
    for (int c; (c = std::getc(in)) != EOF;) s += static_cast<char>(c);
    return s;
  }
};

std::string run_of(char c, std::size_t n) { return std::string(n, c); }

}  // namespace

TEST(EmitRecord, OneRecordFromTheFrontOfTheLine) {
  struct row {
    const char* name;
    std::string text, record, rest;
    std::int64_t chars, in_lines;
    int end;
  };
  const std::string t78 = run_of('a', 77) + "b";
  const std::string words = "first " + run_of('x', 74);  // 80
  const row rows[] = {
      {"empty buffer: an empty record", "", "", "", 0, 1, 1},
      {"10 characters to the end", "0123456789", "0123456789", "", 10, 1, 1},
      {"line end ends the record", "ab\r\ncd", "ab", "cd", 4, 1, 0},
      {"78 characters and CR LF", t78 + "\r\n", t78, "", 80, 1, 0},
      {"tab and lone CR become blanks", "a\tb\rc", "a b c", "", 5, 1, 1},
      {"LF alone is text", "a\nb", "a\nb", "", 3, 1, 1},
      {"high and control bytes pass", std::string("\xff\x01\0\x1b", 4),
       std::string("\xff\x01\0\x1b", 4), "", 4, 1, 1},
      {"cut at a single blank", words, "first", " " + run_of('x', 74), 5, 0, 0},
      {"trailing blanks go to the next record",
       run_of('y', 77) + "   ", run_of('y', 77), "   ", 77, 0, 0},
      {"cut after the last blank-followed token",
       "ab cd" + run_of(' ', 2) + run_of('z', 73), "ab cd", "  " + run_of('z', 73),
       5, 0, 0},
  };
  for (const row& r : rows) {
    breaker b(r.text);
    b.emit();
    EXPECT_EQ(b.written(), r.record + "\r\n") << r.name;
    EXPECT_EQ(b.rest(), r.rest) << r.name;
    EXPECT_EQ(b.counts.char_count, r.chars) << r.name;
    EXPECT_EQ(b.counts.in_lines, r.in_lines) << r.name;
    EXPECT_EQ(b.counts.out_lines, 1) << r.name;
    EXPECT_EQ(b.end_of_text, r.end) << r.name;
  }
}

TEST(EmitRecord, CrLfSplitAcrossTheEndOfTheLineBuffer) {
  const std::string t79 = run_of('c', 79);
  // The LF still in the file buffer at the cursor.
  {
    breaker b(t79 + "\r", "\nnext");
    b.emit();
    EXPECT_EQ(b.written(), t79 + "\r\n");
    EXPECT_EQ(b.counts.char_count, 81);
    EXPECT_EQ(b.counts.in_lines, 1);
    EXPECT_EQ(b.file.cursor, 1u);
    EXPECT_EQ(b.rest(), "");
    EXPECT_EQ(b.end_of_text, 0);
  }
  // The file buffer used up: the LF is read from the input itself.
  {
    breaker b(t79 + "\r", "", "\nnext");
    b.emit();
    EXPECT_EQ(b.written(), t79 + "\r\n");
    EXPECT_EQ(b.counts.char_count, 81);
    EXPECT_EQ(b.stream_left(), "next");
  }
  // Not an LF: the character is put back and the CR is a lone one.
  {
    breaker b("ab\r", "", "%x");
    b.emit();
    EXPECT_EQ(b.written(), "ab \r\n");
    EXPECT_EQ(b.counts.in_lines, 1);
    EXPECT_EQ(b.end_of_text, 1);
    EXPECT_EQ(b.stream_left(), "%x");
  }
  // With the fills' string state, a comment in the input is passed over as
  // the next fill would drop it, and counted: the LF that ends it makes a
  // line end of the CR. Inside a string a % is text; a comment that ends in
  // a CR leaves that CR to the next fill.
  {
    struct row {
      const char* name;
      std::int64_t depth;
      std::string stream, record, left;
      std::int64_t chars, in_lines;
    };
    const row rows[] = {
        {"comment ended by LF", 0, "%x\nnext", "ab", "next", 6, 1},
        {"comment ended by CR", 0, "%x\rnext", "ab ", "\rnext", 5, 1},
        {"comment to the end", 0, "%x", "ab ", "", 5, 1},
        {"% in a string", 1, "%x\nnext", "ab ", "%x\nnext", 3, 1},
    };
    for (const row& r : rows) {
      breaker b("ab\r", "", r.stream);
      paren_state parens;
      parens.depth = r.depth;
      emit_record(b.line, b.output, b.counts, b.end_of_text, {&b.file, b.in, &parens});
      EXPECT_EQ(b.written(), r.record + "\r\n") << r.name;
      EXPECT_EQ(b.counts.char_count, r.chars) << r.name;
      EXPECT_EQ(b.counts.in_lines, r.in_lines) << r.name;
      EXPECT_EQ(b.stream_left(), r.left) << r.name;
    }
  }
  // A CR that is the last character of the input.
  {
    breaker b("ab\r");
    b.emit();
    EXPECT_EQ(b.written(), "ab \r\n");
    EXPECT_EQ(b.counts.char_count, 3);
  }
}

TEST(EmitRecord, PushedBackTextStartsTheNextRecord) {
  breaker b("aa bb" + run_of('q', 75));
  b.emit();
  EXPECT_EQ(b.rest(), " bb" + run_of('q', 75));
  EXPECT_EQ(b.counts.char_count, 2);
  // The rest is taken anew and counted again.
  b.emit();
  EXPECT_EQ(b.written(), "aa\r\n bb" + run_of('q', 75) + "\r\n");
  EXPECT_EQ(b.counts.char_count, 80);
  EXPECT_EQ(b.counts.out_lines, 2);
}

namespace {

std::string break_message(std::int64_t line, const std::string& piece) {
  return "\a\n\nError!\nUnable to break input line number " +
         std::to_string(line) +
         " into pieces less than 80 bytes!\nOffending piece of text is\n" +
         piece + "\nCheck last line of output file for context.";
}

}  // namespace

TEST(EmitRecordDeathTest, TextThatCannotBeBrokenEndsTheRun) {
  struct row {
    const char* name;
    std::string text;
    std::int64_t lines_before;
  };
  const std::string solid = run_of('#', 80);
  const row rows[] = {
      {"80 non-blanks", solid, 0},
      {"80 non-blanks before CR LF", solid.substr(0, 79) + "#", 3},
      {"one character, a blank, 78 non-blanks", "a " + run_of('b', 78), 0},
      {"pushed-back blanks before non-blanks", "   " + run_of('d', 77), 1},
  };
  for (const row& r : rows) {
    const std::string console_path = temp_path("console");
    breaker b(r.text, "\r\n");
    b.counts.in_lines = r.lines_before;
    std::fputs("done\r\n", b.output.stream);
    EXPECT_EXIT(
        {
          set_console_out(std::fopen(console_path.c_str(), "wb"));
          b.emit();
        },
        testing::ExitedWithCode(1), "")
        << r.name;
    EXPECT_EQ(read_file(console_path), break_message(r.lines_before, r.text))
        << r.name;
    EXPECT_EQ(read_file(b.out_path), "done\r\n" + r.text + "\n") << r.name;
    std::remove(console_path.c_str());
  }
}

TEST(EmitRecordDeathTest, AFailedWriteEndsTheRunWithDiskFull) {
  for (bool utf8 : {false, true}) {
    const std::string console_path = temp_path("console");
    breaker b("abc");
    std::fclose(b.output.stream);
    b.output.stream = std::fopen("/dev/full", "wb");
    std::setvbuf(b.output.stream, nullptr, _IONBF, 0);
    b.output.name = "full.out";
    EXPECT_EXIT(
        {
          set_console_utf8(utf8);
          set_console_out(std::fopen(console_path.c_str(), "wb"));
          b.emit();
        },
        testing::ExitedWithCode(1), "");
    const std::string closing =
        utf8 ? "\n\u255A" + [] {
          std::string s;
          for (int i = 0; i < 59; ++i) s += "\u2550";
          return s;
        }() + "\u255D\n"
             : "\n\xC8" + run_of('\xCD', 59) + "\xBC\n";
    EXPECT_EQ(read_file(console_path),
              closing + "\a\nError writing to full.out!  Disk full?\n");
    std::remove(console_path.c_str());
  }
}
