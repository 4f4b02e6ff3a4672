// The records of the header and trailer lines around an encoding: a
// comment cut exactly as a conversion with --keep-comments cuts it, and
// the loader cut at its blanks.
#include "encode/comment_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/run_binary.h"

// Runs the binary with --keep-comments over a file of comment lines and compares its output, byte
// for byte, with what comment_records appends for the same lines at the same width. The two must
// agree at each width, so a change to how either one cuts a comment shows up here.
TEST(CommentRecords, CutAsKeepCommentsCutsThem) {
  const std::vector<std::string> lines = {
      "%!PS-Adobe-3.0 EPSF-3.0",
      "%%Title: " + std::string(200, 'x'),
      "%%Title: a title of many words that goes on well past one record of the "
      "width, and on, and on, past a second one too, to be sure of it",
      "%%For:\tsomeone\twith\ttabs " + std::string(90, '-'),
      "% a plain comment that is long enough to be cut in two somewhere along its "
      "way to the end",
      "%" + std::string(300, '%'),
      "%%Creator: caf\xe9 \xff\xfe bytes above 127 " + std::string(70, '\xe9'),
      "%%Blanks at the end" + std::string(100, ' '),
      "%!" + std::string(77, 'a'),
      "%!" + std::string(78, 'a'),
  };
  std::string file;
  for (const std::string& line : lines) file += line + "\r\n";
  temp_dir dir;
  write_file(dir / "h.ps", file);
  // The last two lines are 79 and 80 characters long, so widths 78, 79 and 80 put the limit just
  // below, at and just above the point where one of them stops fitting.
  for (int width : {14, 20, 78, 79, 80, 255}) {
    const run_result r = run_ruvek(
        dir.path, {"--keep-comments", "--width", std::to_string(width), "h.ps", "h.out"});
    ASSERT_EQ(r.status, 0) << r.console;
    std::string expected;
    int records = 0;
    for (const std::string& line : lines) {
      // Each call appends to the same string, so expected grows into the whole output in line
      // order.
      const int n = comment_records(line, static_cast<std::size_t>(width), expected);
      EXPECT_GT(n, 0) << line;
      records += n;
    }
    // The conversion ends with the empty record of the text's end.
    EXPECT_EQ(read_file(dir / "h.out"), expected + "\r\n") << width;
    std::size_t ends = 0;
    // The search position is assigned in the condition, and the step of 2 passes the CR LF just
    // found; the count must equal the sum of the returned record counts.
    for (std::size_t i = 0; (i = expected.find("\r\n", i)) != std::string::npos; i += 2) ++ends;
    EXPECT_EQ(static_cast<std::size_t>(records), ends);
  }
}

TEST(CommentRecords, ALineThatCannotBeCutAddsNothing) {
  // A record of two characters cannot go on after "%%+".
  std::string out = "before";
  EXPECT_EQ(comment_records("%%Title: x", 2, out), 0);
  EXPECT_EQ(out, "before");
  // Three characters fill a width of 3 exactly, so no continuation is needed and the record is
  // appended after the existing text.
  EXPECT_EQ(comment_records("%%T", 3, out), 1);
  EXPECT_EQ(out, "before%%T\r\n");
}

TEST(CommentRecords, TheLoaderIsCutAtItsBlanks) {
  const std::string loader = "currentfile /ASCII85Decode filter /FlateDecode filter cvx exec";
  struct row {
    std::size_t width;
    int records;
    std::string out;
  };
  // The loader is 62 characters long: 62 holds it whole, while 61 moves "exec" to a second record.
  // At 14, "filter cvx" takes 10, and adding " exec" would make 15.
  const row rows[] = {
      {79, 1, loader + "\r\n"},
      {62, 1, loader + "\r\n"},
      {61, 2, "currentfile /ASCII85Decode filter /FlateDecode filter cvx\r\nexec\r\n"},
      {26, 3, "currentfile /ASCII85Decode\r\nfilter /FlateDecode filter\r\ncvx exec\r\n"},
      {14, 6, "currentfile\r\n/ASCII85Decode\r\nfilter\r\n/FlateDecode\r\nfilter cvx\r\nexec\r\n"},
  };
  for (const row& r : rows) {
    std::string out;
    EXPECT_EQ(word_records(loader, r.width, out), r.records) << r.width;
    EXPECT_EQ(out, r.out) << r.width;
  }
  std::string out = "kept";
  // "/ASCII85Decode" has 14 characters and no blank to cut at, so width 13 fails; out must stay
  // untouched, without even the "currentfile" that would fit.
  EXPECT_EQ(word_records(loader, 13, out), 0);
  EXPECT_EQ(out, "kept");
}
