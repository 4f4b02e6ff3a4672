/*
 * Drives emit_record on buffers filled by hand and checks what each call writes, leaves behind,
 * counts and reports. A breaker loads the line buffer, the file buffer and an input stream, then
 * classes the line's text with the same scanner state that emit_record later reads on with. Each
 * call of emit takes one record off the front of the line buffer and appends it to a temporary
 * file, so repeated calls on one breaker show how leftover text begins the next record. The tables
 * go from records that end at a line end or the end of the text, through cuts in a full window of
 * 80 characters, to text that has no cut and a write that fails.
 */
#include "reference/record_breaker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "scan/ps_scanner.h"
#include "support/console_capture.h"

namespace {

// One call of the record breaker on a line buffer holding `text`, with
// `file_rest` left in the file buffer and `stream_rest` in the input. The
// classes of text are the scanner's, as a fill would store them (with
// keep_comments, a % begins a kept comment, else it is taken as text).
struct breaker {
  // Storage for the two buffers, declared ahead of line and file because members are initialised
  // in declaration order and those two take pointers into it. The same pointers are why a breaker
  // is built in place and not copied.
  std::vector<char> line_data = std::vector<char>(line_buff_high + 1);
  std::vector<char> file_data = std::vector<char>(file_buff_size + 1);
  std::vector<unsigned char> line_cls = std::vector<unsigned char>(line_buff_high + 1);
  std::vector<unsigned char> file_cls = std::vector<unsigned char>(file_buff_size + 1);
  line_buff line{line_data.data(), 0, line_cls.data()};
  file_buff file{file_data.data(), 0, 0, file_cls.data()};
  // Holds the scanner state shared by the constructor and emit_record.
  fill_state fill;
  std::FILE* in = nullptr;
  file_rec output;
  std::string out_path = temp_path("records");
  run_counters counts;
  int end_of_text = 0;

  // Nothing here checks lengths: text must fit in line_buff_high + 1 bytes and file_rest in
  // file_buff_size + 1.
  breaker(const std::string& text, const std::string& file_rest = "",
          const std::string& stream_rest = "", int keep_comments = 0) {
    std::memcpy(line.text, text.data(), text.size());
    line.length = text.size();
    // Set before the loop, since it decides how the scanner classes a % in the text.
    fill.scan.keep_comments = keep_comments;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Steps the shared state, not a local one, so that it ends up just behind the text.
      // Characters that emit_record then reads from the input are judged from there: after "(ab\r"
      // a % is still inside a string, after "ab\r" it begins a comment.
      int k = ps_step(fill.scan, static_cast<unsigned char>(text[i]));
      // A character the scanner would drop is in the buffer all the same, so it needs a class that
      // can be stored.
      line.cls[i] = static_cast<unsigned char>(k == ps_dropped ? psc_code : k);
    }
    // The scanner is not stepped over these bytes, and their classes keep the 0 the vector starts
    // with.
    std::memcpy(file.data, file_rest.data(), file_rest.size());
    file.length = file_rest.size();
    in = stream_of(stream_rest);
    output.name = out_path;
    // Binary mode, so that the CR LF compared in the tests is what emit_record wrote and not a
    // translation by the library.
    output.stream = std::fopen(out_path.c_str(), "wb");
  }
  // Closes whatever stream output holds at the end, which may be one that a test put in place of
  // the first.
  ~breaker() {
    if (in) std::fclose(in);
    if (output.stream) std::fclose(output.stream);
    std::remove(out_path.c_str());
  }
  conversion_error error;

  // The record breaker's result: 1, or 0 with error set.
  int emit() { return emit_record(line, output, counts, end_of_text, {&file, in, &fill}, error); }
  // Flushes first because the file is read back by its path, past the stream's buffer. The result
  // is everything written so far, not just the last record.
  std::string written() {
    std::fflush(output.stream);
    return read_file(out_path);
  }
  // Text not yet taken is expected at the front of the line buffer, where the next call begins.
  std::string rest() const { return std::string(line.text, line.length); }
  std::string file_left() const {
    return std::string(file.data + file.cursor, file.length - file.cursor);
  }
  // Reads the input to its end, so it gives the remaining text only once.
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
    // Input characters taken, not characters written: "ab\r\n" counts 4 for a record of 2, and a
    // tab that becomes \t in a string counts 1.
    std::int64_t chars, in_lines;
    // 1 when the record used up the text. A cut leaves both this and in_lines at 0, because the
    // input line is not finished yet.
    int end;
  };
  // With CR LF this fills the window of 80 exactly, so the line end is still seen and no cut is
  // needed.
  const std::string t78 = run_of('a', 77) + "b";
  const std::string words = "first " + run_of('x', 74);  // 80
  const row rows[] = {
      {"empty buffer: an empty record", "", "", "", 0, 1, 1},
      {"10 characters to the end", "0123456789", "0123456789", "", 10, 1, 1},
      {"line end ends the record", "ab\r\ncd", "ab", "cd", 4, 1, 0},
      {"78 characters and CR LF", t78 + "\r\n", t78, "", 80, 1, 0},
      {"tab and lone CR become blanks", "a\tb\rc", "a b c", "", 5, 1, 1},
      {"LF alone ends the record", "a\nb", "a", "b", 2, 1, 0},
      {"lone CR inside a string ends the record", "(a\rb)", "(a", "b)", 3, 1, 0},
      {"tab inside a string becomes \\t", "(a\tb)", "(a\\tb)", "", 5, 1, 1},
      {"escaped tab keeps its backslash alone", "(\\\t)", "(\\t)", "", 4, 1, 1},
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
  // 79 characters and the CR make 80, which puts the LF just outside the line buffer.
  const std::string t79 = run_of('c', 79);
  // The LF still in the file buffer at the cursor.
  {
    breaker b(t79 + "\r", "\nnext");
    b.emit();
    EXPECT_EQ(b.written(), t79 + "\r\n");
    // 79 characters, the CR and the LF, although the LF was never in the line buffer.
    EXPECT_EQ(b.counts.char_count, 81);
    EXPECT_EQ(b.counts.in_lines, 1);
    // The LF must be consumed here, or the next fill would take it for an empty line.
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
  // Else the next character a fill would store is read into the file
  // buffer: a comment on the way is passed over and counted, and an LF that
  // ends it makes a line end of the CR. In a string a % is text, and a
  // lone CR ends the record.
  {
    struct row {
      const char* name;
      std::string text, stream, record, file_left, stream_left;
      // A passed-over comment counts, a character only stored for later does not. "ab\r" with
      // "%x\n" gives 3 + 3 = 6; with "%x\r" it gives 5, as that CR waits in the file buffer; in
      // the string only the 4 characters of "(ab\r" count.
      std::int64_t chars;
    };
    const row rows[] = {
        {"comment ended by LF", "ab\r", "%x\nnext", "ab", "", "next", 6},
        {"comment ended by CR", "ab\r", "%x\rnext", "ab ", "\r", "next", 5},
        {"comment to the end", "ab\r", "%x", "ab ", "", "", 5},
        {"% in a string", "(ab\r", "%x\nnext", "(ab", "%", "x\nnext", 4},
    };
    for (const row& r : rows) {
      breaker b(r.text, "", r.stream);
      b.emit();
      EXPECT_EQ(b.written(), r.record + "\r\n") << r.name;
      EXPECT_EQ(b.counts.char_count, r.chars) << r.name;
      EXPECT_EQ(b.counts.in_lines, 1) << r.name;
      EXPECT_EQ(b.file_left(), r.file_left) << r.name;
      EXPECT_EQ(b.stream_left(), r.stream_left) << r.name;
    }
  }
  // A CR that is the last character of the input.
  {
    // With nothing after it the CR cannot be half of a line end, so it becomes a blank like any
    // lone CR outside a string.
    breaker b("ab\r");
    b.emit();
    EXPECT_EQ(b.written(), "ab \r\n");
    EXPECT_EQ(b.counts.char_count, 3);
  }
}

TEST(EmitRecord, PushedBackTextStartsTheNextRecord) {
  // 80 characters without a line end, so the record is cut at the blank after "aa". The blank is
  // not dropped but begins the next record.
  breaker b("aa bb" + run_of('q', 75));
  b.emit();
  EXPECT_EQ(b.rest(), " bb" + run_of('q', 75));
  EXPECT_EQ(b.counts.char_count, 2);
  // The rest is taken anew and counted again.
  b.emit();
  EXPECT_EQ(b.written(), "aa\r\n bb" + run_of('q', 75) + "\r\n");
  // 2 for "aa" and 78 for the rest, which is short enough to go out whole.
  EXPECT_EQ(b.counts.char_count, 80);
  EXPECT_EQ(b.counts.out_lines, 2);
}

// Each row names the place of the cut. Inside a ( ) string the record needs a closing backslash,
// which counts towards the 79: a blank at index 79 would give 80 characters, so that row is cut
// one character earlier, at 78 plus the backslash.
TEST(EmitRecord, CutsWhereALineEndChangesNothing) {
  struct row {
    const char* name;
    std::string text;
    std::string record, rest;  // the record written and the text left
    int keep_comments;
  };
  // The blanks lie at 5, 10, up to 75 and then 80, so the last one that fits leaves 75 characters
  // and the backslash.
  const std::string words18 = "(" + [] {
    std::string s;
    for (int i = 0; i < 18; ++i) s += "word ";
    return s;
  }() + ") length =";
  // The seventh name begins at index 77, which is the last slash within reach.
  const std::string names = "/angbracketleft/angbracketright/braceleft/braceright"
                            "/bracketleft/bracketright/.notdef";
  const std::string dsc = "%%DocumentFonts: Times-Roman Helvetica Courier Symbol "
                          "Times-Bold Helvetica-Bold Courier-Bold";
  const row rows[] = {
      {"blank cut inside a string ends with a backslash", words18,
       words18.substr(0, 75) + "\\", words18.substr(75), 0},
      {"blank cut at 79 inside a string: no room for the backslash",
       "(" + run_of('a', 78) + " b)", "(" + run_of('a', 77) + "\\", "a b)", 0},
      {"never inside an octal escape", "(" + run_of('a', 75) + "\\123bbb)",
       "(" + run_of('a', 75) + "\\", "\\123bbb)", 0},
      {"never between an escape's backslash and its character",
       "(" + run_of('a', 77) + "\\nb)", "(" + run_of('a', 77) + "\\", "\\nb)", 0},
      {"inside a hex string", "<" + run_of('a', 100) + ">",
       "<" + run_of('a', 78), run_of('a', 22) + ">", 0},
      {"inside an ASCII85 string", "<~" + run_of('%', 77) + "~>",
       "<~" + run_of('%', 77), "~>", 0},
      {"never between the ~ and > of ~>", "<~" + run_of('(', 76) + "~>x",
       "<~" + run_of('(', 76), "~>x", 0},
      {"never between the < and ~ of <~", run_of('x', 78) + "<~z~>",
       run_of('x', 78), "<~z~>", 0},
      {"inside a run of hex digits that begins a line", run_of('7', 100) + "\r\n",
       run_of('7', 79), run_of('7', 21) + "\r\n", 0},
      {"before a slash", names, names.substr(0, 77), names.substr(77), 0},
      {"never inside //", run_of('x', 77) + "//y", run_of('x', 77), "//y", 0},
      {"before [ { ( < and never inside <<", run_of('x', 77) + "<<a",
       run_of('x', 77), "<<a", 0},
      {"after ) ] } > and never inside >>", run_of('x', 77) + ">>a>",
       run_of('x', 77) + ">>", "a>", 0},
      {"after a string", "(" + run_of('s', 77) + ")a)", "(" + run_of('s', 77) + ")",
       "a)", 0},
      {"between two blanks", run_of(' ', 85) + "1 2 add =", run_of(' ', 79),
       run_of(' ', 6) + "1 2 add =", 0},
      {"a DSC comment goes on after %%+", dsc, dsc.substr(0, 79), "%%+" + dsc.substr(79),
       1},
      {"a DSC comment without blanks", "%%" + run_of('x', 90), "%%" + run_of('x', 77),
       "%%+" + run_of('x', 13), 1},
      {"another comment goes on after %", "%" + run_of('-', 90), "%" + run_of('-', 78),
       "%" + run_of('-', 12), 1},
  };
  for (const row& r : rows) {
    breaker b(r.text, "", "", r.keep_comments);
    b.emit();
    EXPECT_EQ(b.written(), r.record + "\r\n") << r.name;
    EXPECT_EQ(b.rest(), r.rest) << r.name;
    EXPECT_LE(r.record.size(), 79u) << r.name;
    // Every input character is counted once: added ones are not.
    b.emit();
    // No rest here reaches 80 characters, so the second call ends the text and this one meets an
    // empty buffer and adds 0. For "%%" and 90 x the sum is 79 + 13 = 92, without the "%%+" put
    // before the rest.
    b.emit();
    EXPECT_EQ(b.counts.char_count, static_cast<std::int64_t>(r.text.size())) << r.name;
  }
}

TEST(EmitRecord, AHexRunLooksOnIntoTheFileBufferAndTheInput) {
  // A blank and 79 hex digits in the line buffer: the run's 80th digit and
  // the white space after it may be stored or still in the input.
  const std::string front = " " + run_of('a', 79);
  // After a blank a run needs 80 digits, ended by white space or '>'. The line buffer shows 79, so
  // a row is cut only if one more digit and such an end follow, with a comment between them passed
  // over. A lone "\r\n" leaves the run at 79 and gives the break error.
  struct row {
    std::string file_rest, stream_rest;
    bool cut;
  };
  const row rows[] = {
      {"b\r\n", "", true}, {"", "b\r\n", true}, {"", "b%c\n", true},
      {"b>", "", true},     {"", "b>\n", true},  {"", "b)>\n", false},
      {"", "", false},      {"", "bx\n", false}, {"\r\n", "", false},
  };
  for (const row& r : rows) {
    breaker b(front, r.file_rest, r.stream_rest);
    EXPECT_EQ(b.emit(), r.cut ? 1 : 0) << r.file_rest << r.stream_rest;
    if (!r.cut) {
      EXPECT_EQ(b.error.kind, conversion_break) << r.file_rest << r.stream_rest;
      EXPECT_EQ(b.written(), "") << r.file_rest << r.stream_rest;
      continue;
    }
    EXPECT_EQ(b.written(), front.substr(0, 79) + "\r\n") << r.file_rest << r.stream_rest;
    // The record is the blank and 78 digits. Digits looked at further on are not pulled into the
    // line buffer.
    EXPECT_EQ(b.rest(), "a") << r.file_rest << r.stream_rest;
  }
}

TEST(EmitRecord, AHexRunCutGoesOnIntoTheNextRecord) {
  breaker b(run_of('c', 80));
  b.emit();
  EXPECT_EQ(b.rest(), "c");
  // Plays the part of a fill: 79 more digits go behind the one left over, with their classes, to
  // make a full window of 80 again.
  std::memcpy(b.line.text + 1, run_of('c', 79).data(), 79);
  std::memset(b.line.cls + 1, psc_code, 79);
  b.line.length = 80;
  // Eighty digits can be cut without a blank before them only where they begin a line, so the
  // leftover of a cut run has to be treated as such a beginning.
  b.emit();
  EXPECT_EQ(b.written(), run_of('c', 79) + "\r\n" + run_of('c', 79) + "\r\n");
}

TEST(EmitRecord, TextThatCannotBeBrokenComesBackAsTheBreakError) {
  struct row {
    const char* name;
    std::string text;
    std::int64_t lines_before;
  };
  const std::string solid = run_of('#', 80);
  // A blank after a single character is no place to cut, although "aa bb" above is cut after two.
  // The hex row has 79 digits after its blank, one short of a run that may be cut.
  const row rows[] = {
      {"80 non-blanks", solid, 0},
      {"80 non-blanks before CR LF", solid.substr(0, 79) + "#", 3},
      {"one character, a blank, 78 non-blanks", "a " + run_of('b', 78), 0},
      {"a long name", "/" + run_of('n', 79), 1},
      {"a run of hex digits that does not begin the record",
       " " + run_of('f', 79), 0},
  };
  for (const row& r : rows) {
    // The line end waits in the file buffer, but 80 characters before it are already one too many
    // for a record.
    breaker b(r.text, "\r\n");
    b.counts.in_lines = r.lines_before;
    // An earlier record, to show that the failing call leaves the output as it was.
    std::fputs("done\r\n", b.output.stream);
    console_capture console;
    EXPECT_EQ(b.emit(), 0) << r.name;
    EXPECT_EQ(b.error.kind, conversion_break) << r.name;
    // Built from the window's length, so the comparison does not depend on a terminating zero.
    EXPECT_EQ(std::string(b.error.text, b.error.window), r.text) << r.name;
    EXPECT_EQ(b.error.in_lines, r.lines_before) << r.name;
    // Nothing is shown or written: that is the run's (run/conversion_stop).
    EXPECT_EQ(console.text(), "") << r.name;
    EXPECT_EQ(b.written(), "done\r\n") << r.name;
  }
}

TEST(EmitRecord, AFailedWriteComesBackWithItsErrno) {
  breaker b("abc");
  std::fclose(b.output.stream);
  // On Linux each write to this device fails with ENOSPC.
  b.output.stream = std::fopen("/dev/full", "wb");
  // Without a buffer the write fails inside emit_record; otherwise three characters could sit in
  // the stream until a later flush. The call has to come before any output on the stream.
  std::setvbuf(b.output.stream, nullptr, _IONBF, 0);
  console_capture console;
  EXPECT_EQ(b.emit(), 0);
  EXPECT_EQ(b.error.kind, conversion_write);
  EXPECT_EQ(b.error.write_errno, ENOSPC);
  // A record counts as written only once its write has succeeded.
  EXPECT_EQ(b.counts.out_lines, 0);
  EXPECT_EQ(console.text(), "");
}
