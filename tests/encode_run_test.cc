// End-to-end runs of --encode and --decode with the built ruvek: the
// console, the counts, the exit status, and what is left on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <string>

#include "help/help_texts.h"
#include "support/console_capture.h"
#include "support/encoded_reading.h"
#include "support/run_binary.h"
#include "support/run_command.h"

namespace {

// The console texts of a run, in code page 437 (the C locale).
std::string h(int n) { return std::string(static_cast<std::size_t>(n), '\xCD'); }
const std::string title = "\n\xC9" + h(15) + "\xD1" + h(15) + "\xBB\n\xBA  Ruvek  2.73  \xB3"
                          "  Apr 11 1991  \xBA\n\xC8" + h(15) + "\xCF" + h(15) + "\xBC\n";
std::string file_box(const std::string& in, const std::string& out) {
  char in_cell[256], out_cell[256];
  std::snprintf(in_cell, sizeof in_cell, "%-15s", in.c_str());
  std::snprintf(out_cell, sizeof out_cell, "%-15s", out.c_str());
  return "\n\xC9" + h(31) + "\xBB\n\xBA  Input file:  " + in_cell + " \xBA\n\xBA Output file:  " +
         out_cell + " \xBA\n\xCC" + h(31) + "\xCA" + h(27) + "\xBB\n";
}
std::string row(std::int64_t in, std::int64_t out, std::int64_t chars, bool trailing = true) {
  char text[200];
  std::snprintf(text, sizeof text,
                "\r\xBA Input line: %-5" PRId64 "  Output line: %-5" PRId64
                "  Character: %-7" PRId64 " \xBA",
                in, out, chars);
  return text + std::string(trailing ? "\r" : "");
}
const std::string closing = "\n\xC8" + h(59) + "\xBC\n";
const std::string first_notice =
    "\r% % % % % reading input file % % % % %" + std::string(19, ' ') + "\r" + "\r" +
    std::string(39, ' ');

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::size_t records_of(const std::string& s) {
  std::size_t n = 0;
  for (std::size_t i = 0; (i = s.find("\r\n", i)) != std::string::npos; i += 2) ++n;
  return n;
}

}  // namespace

TEST(EncodeRun, ASingleFileWithItsConsoleAndCounts) {
  temp_dir dir;
  // Binary bytes, which a conversion warns of, and 3 lines.
  const std::string input = "%!PS-Adobe-3.0\n%%EndComments\n(\x01\x02) pop showpage\n";
  write_file(dir / "doc.ps", input);
  for (const char* method : {"ascii85", "flate"}) {
    SCOPED_TRACE(method);
    const run_result r = run_ruvek(dir.path, {"--encode", method, "doc"});
    EXPECT_EQ(r.status, 0);
    const std::string out = read_file(dir / "doc.out");
    const encoded_reading e = read_encoded(out, 79);
    ASSERT_TRUE(e.ok) << e.fault;
    EXPECT_EQ(e.data, input);
    EXPECT_EQ(e.header, (std::vector<std::string>{"%!PS-Adobe-3.0", "%%EndComments"}));
    const auto records = static_cast<std::int64_t>(records_of(out));
    // Input lines: the line ends and the text's end, as a conversion counts.
    EXPECT_EQ(r.console, title + file_box("doc.ps", "doc.out") + first_notice + row(0, 0, 0) +
                             row(4, records, static_cast<std::int64_t>(input.size()), false) +
                             closing);
  }
}

TEST(EncodeRun, ProgressRowsEveryFiftyRecordsAndDone) {
  temp_dir dir;
  std::string input;
  for (int i = 0; input.size() < 200000; ++i) input += "line " + std::to_string(i) + "\n";
  write_file(dir / "big.ps", input);
  // On a terminal: every row (in a file or a pipe only the first and last).
  const run_result r = run_ruvek_on_terminal(dir.path, {"--encode", "ascii85", "big.ps", "big.enc"});
  EXPECT_EQ(r.status, 0);
  const std::string out = read_file(dir / "big.enc");
  const auto records = static_cast<std::int64_t>(records_of(out));
  ASSERT_GT(records, 100);
  // A row before the first record and before every 50 after; the counts
  // of the input are those read so far.
  std::size_t at = r.console.find(row(0, 0, 0));
  ASSERT_NE(at, std::string::npos);
  for (std::int64_t n = 50; n < records; n += 50) {
    const std::string mark = "  Output line: " + std::to_string(n) + " ";
    at = r.console.find(mark, at);
    ASSERT_NE(at, std::string::npos) << n;
  }
  const std::int64_t lines = static_cast<std::int64_t>(std::count(input.begin(), input.end(), '\n')) + 1;
  EXPECT_NE(r.console.find(row(lines, records, static_cast<std::int64_t>(input.size()), false) +
                           closing + "\a\n\nDone\n"),
            std::string::npos);
}

TEST(EncodeRun, KeepCommentsChangesNothingAndNoWarningIsGiven) {
  temp_dir dir;
  write_file(dir / "bin.ps", "%!PS\n% note\n<</Length 3>>stream\n\x89PN\nendstream\n");
  const run_result stripped = run_ruvek(dir.path, {"--encode", "ascii85", "bin", "a.out"});
  const run_result kept =
      run_ruvek(dir.path, {"--keep-comments", "--encode", "ascii85", "bin", "b.out"});
  EXPECT_EQ(stripped.status, 0);
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(read_file(dir / "a.out"), read_file(dir / "b.out"));
  EXPECT_EQ(stripped.console.find("Warning"), std::string::npos);
  // Without --encode the warning names it.
  const run_result converted = run_ruvek(dir.path, {"bin", "c.out"});
  EXPECT_NE(converted.console.find(
                "Warning: bin.ps holds binary bytes and a stream read by byte count; its "
                "output will not draw the same. --encode ascii85 carries it whole.\n"),
            std::string::npos);
}

TEST(EncodeRun, DirectoryRunsAndTheirFailures) {
  temp_dir dir;
  write_file(dir / "a.ps", "%!PS\n/a 1 def showpage\n");
  write_file(dir / "b.ps", "");
  write_file(dir / "list.dat", "DIRECTORY\na\nb\n");
  const run_result r = run_ruvek(dir.path, {"--encode", "flate", "list.dat", ".enc"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_encoded(read_file(dir / "a.enc"), 79).data, "%!PS\n/a 1 def showpage\n");
  // A later empty file is encoded as the empty input (a conversion writes
  // it as one empty record).
  const encoded_reading empty = read_encoded(read_file(dir / "b.enc"), 79);
  EXPECT_TRUE(empty.ok && empty.data.empty()) << empty.fault;
  EXPECT_NE(r.console.find(file_box("b.ps", "b.enc")), std::string::npos);
  EXPECT_EQ(r.console.substr(r.console.size() - 8), "\a\n\nDone\n");

  // The first file empty: the conversion's message, nothing written.
  write_file(dir / "empty.ps", "");
  const run_result e = run_ruvek(dir.path, {"--encode", "ascii85", "empty"});
  EXPECT_EQ(e.status, 1);
  EXPECT_NE(e.console.find("\a\nInput file empty.ps is empty!\n"), std::string::npos);
  EXPECT_FALSE(exists(dir / "empty.out"));
  // A missing input and a refused word, as a conversion's.
  const run_result missing = run_ruvek(dir.path, {"--encode", "ascii85", "nothere"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.console.find("Unable to open nothere.ps"), std::string::npos);
  const run_result word = run_ruvek(dir.path, {"--encode", "hex", "a"});
  EXPECT_EQ(word.status, 2);
  EXPECT_EQ(word.console, "\a\nEncoding must be ascii85 or flate: --encode hex\n" + std::string(usage_text));
}

TEST(DecodeRun, ConsoleAndRefusals) {
  temp_dir dir;
  write_file(dir / "in.ps", "%!PS\n/x 1 def\nshowpage\n");
  ASSERT_EQ(run_ruvek(dir.path, {"--encode", "ascii85", "in", "in.enc"}).status, 0);
  const std::string encoded = read_file(dir / "in.enc");
  const run_result r = run_ruvek(dir.path, {"--decode", "in.enc", "back.ps"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "back.ps"), "%!PS\n/x 1 def\nshowpage\n");
  // Input lines are the records read; output lines those of the bytes.
  const auto records = static_cast<std::int64_t>(records_of(encoded));
  EXPECT_EQ(r.console, title + file_box("in.enc", "back.ps") + row(0, 0, 0) +
                           row(records, 4, static_cast<std::int64_t>(encoded.size()), false) +
                           closing);

  // Damaged: refused with the record, the earlier output kept.
  std::string damaged = encoded;
  damaged[damaged.find("~>") - 1] = '{';
  write_file(dir / "bad.enc", damaged);
  write_file(dir / "back.ps", "earlier");
  const run_result bad = run_ruvek(dir.path, {"--decode", "bad.enc", "back.ps"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.console.find(closing + "\a\nCannot decode bad.enc: record 3 holds a character "
                                       "that is not ASCII85 data.\n"),
            std::string::npos)
      << bad.console;
  EXPECT_EQ(read_file(dir / "back.ps"), "earlier");
  // Cut short, into a new name: nothing left.
  write_file(dir / "short.enc", encoded.substr(0, encoded.find("~>")));
  const run_result cut = run_ruvek(dir.path, {"--decode", "short.enc", "new.ps"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.console.find("the data is cut short"), std::string::npos);
  EXPECT_FALSE(exists(dir / "new.ps"));
  // Not an encoded file.
  const run_result not_encoded = run_ruvek(dir.path, {"--decode", "in.ps", "new.ps"});
  EXPECT_EQ(not_encoded.status, 1);
  EXPECT_NE(not_encoded.console.find("Cannot decode in.ps: it is not an encoded file: record 2"),
            std::string::npos);
  EXPECT_FALSE(exists(dir / "new.ps"));
  // The output must be named; the input cannot be the output.
  const run_result unnamed = run_ruvek(dir.path, {"--decode", "in.enc"});
  EXPECT_EQ(unnamed.status, 2);
  EXPECT_EQ(read_file(dir / "in.enc"), encoded);
  const run_result same = run_ruvek(dir.path, {"--decode", "in.enc", "in.enc"});
  EXPECT_EQ(same.status, 1);
  EXPECT_NE(same.console.find("Cannot allow infile = outfile"), std::string::npos);
  EXPECT_EQ(read_file(dir / "in.enc"), encoded);
  const run_result missing = run_ruvek(dir.path, {"--decode", "nothere", "x"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.console.find("Unable to open nothere"), std::string::npos);
}

TEST(EncodeRun, AFullDiskIsAFailedWrite) {
  temp_dir dir;
  std::string input;
  for (int i = 0; input.size() < 3000000; ++i) input += std::to_string(i) + " pop\n";
  write_file(dir / "in.ps", input);
  symlink("/dev/full", (dir / "full.out").c_str());
  for (const char* method : {"ascii85", "flate"}) {
    const run_result r = run_ruvek(dir.path, {"--encode", method, "in", "full"});
    EXPECT_EQ(r.status, 1) << method;
    const std::string tail = closing + "\a\nError writing to full.out!  Disk full?\n";
    ASSERT_GE(r.console.size(), tail.size());
    EXPECT_EQ(r.console.substr(r.console.size() - tail.size()), tail) << method;
  }
  ASSERT_EQ(run_ruvek(dir.path, {"--encode", "ascii85", "in", "in.enc"}).status, 0);
  const run_result d = run_ruvek(dir.path, {"--decode", "in.enc", "full.out"});
  EXPECT_EQ(d.status, 1);
  EXPECT_NE(d.console.find("\a\nError writing to full.out!  Disk full?\n"), std::string::npos);
}

TEST(EncodeRun, AQuietRunShowsOnlyItsProblems) {
  temp_dir dir;
  write_file(dir / "in.ps", "%!PS\n(\x01) pop showpage\n");
  write_file(dir / "bad.enc", "%!PS\ncurrentfile /ASCII85Decode filter cvx exec\n87cUR{~>\n");
  struct row {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const row rows[] = {
      {{"-q", "--encode", "ascii85", "in", "in.enc"}, 0, ""},
      {{"-q", "--decode", "in.enc", "back.ps"}, 0, ""},
      {{"-q", "--decode", "bad.enc", "x.ps"}, 1,
       "ruvek: bad.enc: cannot decode: record 3 holds a character that is not ASCII85 data\n"},
      {{"-q", "--decode", "in.ps", "x.ps"}, 1,
       "ruvek: in.ps: cannot decode: it is not an encoded file: record 2 is neither a header "
       "comment nor the line currentfile /ASCII85Decode filter cvx exec (or its Flate form)\n"},
  };
  for (const row& r : rows) {
    std::vector<std::string> argv = {RUVEK_BINARY};
    argv.insert(argv.end(), r.args.begin(), r.args.end());
    std::vector<std::string> shell = {"sh", "-c", "cd \"$0\" && exec \"$@\" 2>err >out", dir.path};
    shell.insert(shell.end(), argv.begin(), argv.end());
    const command_result c = run_command(shell, 60);
    EXPECT_EQ(c.status, r.status) << r.args[1];
    EXPECT_EQ(read_file(dir / "out"), "") << r.args[1];
    EXPECT_EQ(read_file(dir / "err"), r.err) << r.args[1];
  }
  EXPECT_EQ(read_file(dir / "back.ps"), "%!PS\n(\x01) pop showpage\n");
}
