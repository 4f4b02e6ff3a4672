// End-to-end runs of --encode and --decode with the built ruvek: the
// console, the counts, the exit status, and what is left on disk.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <string>

#include "help/help_texts.h"
#include "support/console_capture.h"
#include "support/encoded_reading.h"
#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/spawn_ruvek.h"

namespace {

// The console texts of a run, in code page 437 (the C locale).
std::string h(int n) { return std::string(static_cast<std::size_t>(n), '\xCD'); }
// h(n) is a run of n double rules. Each half holds 15 characters of text ("  Ruvek  2.73  " is
// 2+5+2+4+2), so the rules above and below are 15, a tee, and 15.
const std::string title = "\n\xC9" + h(15) + "\xD1" + h(15) + "\xBB\n\xBA  Ruvek  2.73  \xB3"
                          "  Apr 11 1991  \xBA\n\xC8" + h(15) + "\xCF" + h(15) + "\xBC\n";
// Each label takes 15 columns, the padded name 15 and the last space 1, which makes the 31 of the
// rule above. A name longer than 15 pushes the right edge out instead of being cut there, so
// expected text for long names stays uneven.
std::string file_box(const std::string& in, const std::string& out) {
  char in_cell[256], out_cell[256];
  std::snprintf(in_cell, sizeof in_cell, "%-15s", in.c_str());
  std::snprintf(out_cell, sizeof out_cell, "%-15s", out.c_str());
  // The lower rule is already the top of the counts table: 31 + 1 + 27 columns give the 59 that
  // row() and closing use.
  return "\n\xC9" + h(31) + "\xBB\n\xBA  Input file:  " + in_cell + " \xBA\n\xBA Output file:  " +
         out_cell + " \xBA\n\xCC" + h(31) + "\xCA" + h(27) + "\xBB\n";
}
// A counts row starts with a carriage return, so that it overwrites the row before it. Its inner
// width is 13+5 + 15+5 + 13+7 + 1 = 59 columns. Pass trailing as false for the last row of a run,
// which is followed by the line feed of closing and not by another return.
std::string row(std::int64_t in, std::int64_t out, std::int64_t chars, bool trailing = true) {
  char text[200];
  std::snprintf(text, sizeof text,
                "\r\xBA Input line: %-5" PRId64 "  Output line: %-5" PRId64
                "  Character: %-7" PRId64 " \xBA",
                in, out, chars);
  // One side must be a std::string: text is a char array, and two pointers cannot be added.
  return text + std::string(trailing ? "\r" : "");
}
const std::string closing = "\n\xC8" + h(59) + "\xBC\n";
// The notice is 38 characters, and after the returns 39 spaces wipe it out before the first row is
// drawn. Encoding runs show it; the decoding run below expects its first row straight after the
// box.
const std::string first_notice =
    "\r% % % % % reading input file % % % % %" + std::string(19, ' ') + "\r" + "\r" +
    std::string(39, ' ');

// lstat does not follow links, so a dangling link left on disk still counts as existing.
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Counts line ends, not pieces of text: for "a\r\nb\r\nc" the finds are at 1 and 4 and the result
// is 2, the unended "c" left out. Stepping by 2 moves past the pair just found.
std::size_t records_of(const std::string& s) {
  std::size_t n = 0;
  for (std::size_t i = 0; (i = s.find("\r\n", i)) != std::string::npos; i += 2) ++n;
  return n;
}

}  // namespace

// Runs both forms on one input and compares the whole console, so a warning or any other added
// text fails the test as surely as a wrong count.
TEST(EncodeRun, ASingleFileWithItsConsoleAndCounts) {
  temp_dir dir;
  // Binary bytes, which a conversion warns of, and 3 lines.
  const std::string input = "%!PS-Adobe-3.0\n%%EndComments\n(\x01\x02) pop showpage\n";
  write_file(dir / "doc.ps", input);
  for (const char* method : {"ascii85", "flate"}) {
    SCOPED_TRACE(method);
    // The bare word "doc" is read as doc.ps and, with no output named, written to doc.out; the box
    // checked below shows both names.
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

// Follows the rows through a long run by searching forward in the console, then checks the final
// row, the closing rule and the "Done" as one unbroken text.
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
  // With more than 100 records the loop below checks at least the rows at 50 and 100; a short
  // output would let it pass with little or nothing checked.
  ASSERT_GT(records, 100);
  // A row before the first record and before every 50 after; the counts
  // of the input are those read so far.
  std::size_t at = r.console.find(row(0, 0, 0));
  ASSERT_NE(at, std::string::npos);
  // The bound is strict because a row comes before a record: with exactly 100 records there is
  // none at 100 apart from the last row.
  for (std::int64_t n = 50; n < records; n += 50) {
    // The space after the number keeps 50 from matching 500. The number is padded on the right and
    // followed by two spaces, so one is there at any length.
    const std::string mark = "  Output line: " + std::to_string(n) + " ";
    // Searching from the last place found also proves the order of the rows.
    at = r.console.find(mark, at);
    ASSERT_NE(at, std::string::npos) << n;
  }
  const std::int64_t lines = static_cast<std::int64_t>(std::count(input.begin(), input.end(), '\n')) + 1;
  EXPECT_NE(r.console.find(row(lines, records, static_cast<std::int64_t>(input.size()), false) +
                           closing + "\a\n\nDone\n"),
            std::string::npos);
}

// The "% note" line is what --keep-comments could affect. Encoding carries the bytes as they are,
// so the runs with and without the option must give identical files.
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
  // With --encode none the warning names it.
  const run_result converted = run_ruvek(dir.path, {"--encode", "none", "bin", "c.out"});
  EXPECT_NE(converted.console.find(
                "Warning: bin.ps holds binary bytes and a stream read by byte count; its "
                "output will not draw the same. --encode ascii85 carries it whole.\n"),
            std::string::npos);
}

// Covers a list run, where an empty file in second place is accepted, and single runs that fail.
// Status 1 is a run that could not be done, status 2 a command line that was refused.
TEST(EncodeRun, DirectoryRunsAndTheirFailures) {
  temp_dir dir;
  write_file(dir / "a.ps", "%!PS\n/a 1 def showpage\n");
  write_file(dir / "b.ps", "");
  // The first line marks the file as a list; the others name inputs without their .ps. The second
  // argument, .enc, then serves as the ending of the outputs, a.enc and b.enc.
  write_file(dir / "list.dat", "DIRECTORY\na\nb\n");
  const run_result r = run_ruvek(dir.path, {"--encode", "flate", "list.dat", ".enc"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_encoded(read_file(dir / "a.enc"), 79).data, "%!PS\n/a 1 def showpage\n");
  // A later empty file is encoded as the empty input (a conversion writes
  // it as one empty record).
  const encoded_reading empty = read_encoded(read_file(dir / "b.enc"), 79);
  EXPECT_TRUE(empty.ok && empty.data.empty()) << empty.fault;
  EXPECT_NE(r.console.find(file_box("b.ps", "b.enc")), std::string::npos);
  // The expected ending is 8 characters: the bell, two line feeds, "Done" and a line feed.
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
  // a.ps exists here, so the word "hex" is the only thing to refuse. The console is compared
  // whole: not even the title comes before the message.
  const run_result word = run_ruvek(dir.path, {"--encode", "hex", "a"});
  EXPECT_EQ(word.status, 2);
  EXPECT_EQ(word.console, "\a\nEncoding must be auto, none, ascii85 or flate: --encode hex\n" + std::string(usage_text));
}

// Encodes a small file, then decodes it whole, damaged, cut short and under wrong names. After the
// refusals it looks at the disk as well as the message, since a refused run must neither replace
// an output nor leave a new one.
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
  // The counts change sides against encoding: records are now the input lines, the 3 line ends
  // plus 1 are the output lines, and the characters are those of the encoded file.
  EXPECT_EQ(r.console, title + file_box("in.enc", "back.ps") + row(0, 0, 0) +
                           row(records, 4, static_cast<std::int64_t>(encoded.size()), false) +
                           closing);

  // Damaged: refused with the record, the earlier output kept.
  std::string damaged = encoded;
  // '{' lies beyond 'u', the last ASCII85 digit. The 23 bytes make 29 digits, which fit in one
  // record, so the damage is in record 3, after the header comment and the loader line.
  damaged[damaged.find("~>") - 1] = '{';
  write_file(dir / "bad.enc", damaged);
  // A known text in the output shows afterwards whether the refused run touched it.
  write_file(dir / "back.ps", "earlier");
  const run_result bad = run_ruvek(dir.path, {"--decode", "bad.enc", "back.ps"});
  EXPECT_EQ(bad.status, 1);
  // Starting the search text with closing checks that the table is finished before the message
  // appears.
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
  // The input is read back after both refusals, because a wrongly chosen output name could have
  // overwritten it.
  EXPECT_EQ(read_file(dir / "in.enc"), encoded);
  const run_result same = run_ruvek(dir.path, {"--decode", "in.enc", "in.enc"});
  EXPECT_EQ(same.status, 1);
  EXPECT_NE(same.console.find("Cannot allow infile = outfile"), std::string::npos);
  EXPECT_EQ(read_file(dir / "in.enc"), encoded);
  const run_result missing = run_ruvek(dir.path, {"--decode", "nothere", "x"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.console.find("Unable to open nothere"), std::string::npos);
}

// /dev/full refuses writes with "no space left", so a link to it under the output's name stands
// for a full disk without filling one.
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
    // Without this check a console shorter than the tail would make the unsigned subtraction below
    // wrap round.
    ASSERT_GE(r.console.size(), tail.size());
    EXPECT_EQ(r.console.substr(r.console.size() - tail.size()), tail) << method;
  }
  // This output goes to a real file, so that the decoding run has a whole input and only its write
  // can fail.
  ASSERT_EQ(run_ruvek(dir.path, {"--encode", "ascii85", "in", "in.enc"}).status, 0);
  const run_result d = run_ruvek(dir.path, {"--decode", "in.enc", "full.out"});
  EXPECT_EQ(d.status, 1);
  EXPECT_NE(d.console.find("\a\nError writing to full.out!  Disk full?\n"), std::string::npos);
}

// Runs the binary through a shell with its two output streams in separate files: standard output
// must stay empty, and standard error must hold exactly the one-line problem or nothing.
TEST(EncodeRun, AQuietRunShowsOnlyItsProblems) {
  temp_dir dir;
  write_file(dir / "in.ps", "%!PS\n(\x01) pop showpage\n");
  write_file(dir / "bad.enc", "%!PS\ncurrentfile /ASCII85Decode filter cvx exec\n87cUR{~>\n");
  // Inside this test the name row means this struct and hides the function row() above.
  struct row {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // The order matters: the second run decodes the in.enc that the first one writes.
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
    // The folder is passed as $0 and the command as $@, so no path needs quoting inside the
    // script. The cd comes first, which puts err and out in the folder, and exec makes the status
    // that of ruvek itself.
    std::vector<std::string> shell = {"sh", "-c", "cd \"$0\" && exec \"$@\" 2>err >out", dir.path};
    shell.insert(shell.end(), argv.begin(), argv.end());
    const command_result c = run_command(shell, 60);
    EXPECT_EQ(c.status, r.status) << r.args[1];
    EXPECT_EQ(read_file(dir / "out"), "") << r.args[1];
    EXPECT_EQ(read_file(dir / "err"), r.err) << r.args[1];
  }
  EXPECT_EQ(read_file(dir / "back.ps"), "%!PS\n(\x01) pop showpage\n");
}

// With --each both names could be taken as inputs, and without it the second is the output to
// overwrite. The refusal must therefore come before anything is written, whatever the order of the
// words.
TEST(DecodeRun, OneEncodedFileAndItsOutputNeverARunOverSeveral) {
  temp_dir dir;
  write_file(dir / "a.ps", "%!PS\n/a 1 def\n");
  write_file(dir / "b.ps", "%!PS\n/b 2 def\n");
  ASSERT_EQ(run_ruvek(dir.path, {"--encode", "ascii85", "a", "a.enc"}).status, 0);
  ASSERT_EQ(run_ruvek(dir.path, {"--encode", "flate", "b", "b.enc"}).status, 0);
  // Kept to compare after each refused run, since either file stands in the output's place in some
  // of the lines below.
  const std::string a = read_file(dir / "a.enc"), b = read_file(dir / "b.enc");
  const std::string refused =
      "\a\n--decode cannot be given with --each or --jobs: it takes one encoded "
      "file and its output\n" + std::string(usage_text);
  // Both spellings of --jobs are tried, and --jobs=1 is refused like the rest: it is the option
  // being given that counts, not the number of jobs.
  const std::vector<std::string> lines[] = {
      {"--decode", "--each", "a.enc", "b.enc"},
      {"--decode", "--each", "b.enc", "a.enc"},
      {"--each", "--decode", "a.enc", "b.enc", "c.out"},
      {"--decode", "--jobs", "2", "a.enc", "b.enc"},
      {"--jobs=1", "--decode", "b.enc", "a.enc"},
  };
  for (const auto& args : lines) {
    const run_result r = run_ruvek(dir.path, args);
    EXPECT_EQ(r.status, 2) << args[1];
    EXPECT_EQ(r.console, refused) << args[1];
    EXPECT_EQ(read_file(dir / "a.enc"), a) << args[1];
    EXPECT_EQ(read_file(dir / "b.enc"), b) << args[1];
    EXPECT_FALSE(exists(dir / "c.out")) << args[1];
  }
  // A directory list as the encoded file: a run over several files too.
  write_file(dir / "list.dat", "DIRECTORY\r\na\r\nb\r\n");
  const run_result r = run_ruvek(dir.path, {"--decode", "list.dat", "c.out"});
  EXPECT_EQ(r.status, 2);
  const std::string listed =
      "\a\n--decode cannot be given a directory list: it takes one encoded file "
      "and its output\n" + std::string(usage_text);
  // The minimum keeps the start within the text: a console shorter than the message is compared
  // from 0 and fails plainly, where substr would throw.
  EXPECT_EQ(r.console.substr(r.console.size() - std::min(r.console.size(), listed.size())), listed);
  EXPECT_FALSE(exists(dir / "c.out"));
  EXPECT_EQ(read_file(dir / "a.enc"), a);
}

// Builds damaged files that are still well-formed ASCII85, so that the size and checksum after the
// data must catch them, and sound files with text added at the end.
TEST(DecodeRun, DamagedOrLengthenedDataIsRefusedAndTheEarlierOutputKept) {
  temp_dir dir;
  std::string input;
  for (int i = 0; input.size() < 2000; ++i) input += std::to_string(i) + " pop\n";
  write_file(dir / "in.ps", input);
  // A width of 75 gives records of 15 whole groups of 5 digits, which the lost record below
  // depends on.
  ASSERT_EQ(run_ruvek(dir.path, {"--encode", "ascii85", "--width", "75", "in", "a.enc"}).status, 0);
  ASSERT_EQ(run_ruvek(dir.path, {"--encode", "flate", "in", "f.enc"}).status, 0);
  const std::string a = read_file(dir / "a.enc");
  // The check stands in a comment record after the end mark and begins with the size of the
  // decoded data.
  EXPECT_NE(a.find("~>\r\n%ruvek-check: " + std::to_string(input.size()) + " bytes, crc32 "),
            std::string::npos);
  const std::size_t tail = a.find("~>");
  std::string changed = a;
  // 90 characters back from the end mark is inside the data; the loop below moves off a line end,
  // so that a digit is changed and not the record's shape.
  std::size_t at = tail - 90;
  while (changed[at] == '\r' || changed[at] == '\n') --at;
  // '!' and '"' are both ASCII85 digits, so the test for foreign characters cannot notice the
  // change.
  changed[at] = changed[at] == '!' ? '"' : '!';
  std::string lost = a;
  // rfind gives the line end at or before that place, and 2 more is the start of a record. Erasing
  // 75 digits and the line end, 77 characters, takes out 15 whole groups: the groups after it stay
  // aligned and decode, only 60 bytes fewer.
  lost.erase(a.rfind("\r\n", tail - 200) + 2, 77);
  // Keeps the end mark and its line end and drops just the check.
  std::string old = a.substr(0, a.find("%ruvek-check"));
  struct row {
    std::string label, file, message;
  };
  // The first two must fail on the comparison with the check, the last two on what follows an
  // undamaged end.
  const row rows[] = {
      {"a changed character", changed, "checks the data as "},
      {"a record lost", lost, "checks the data as "},
      {"another file after it", a + read_file(dir / "f.enc"), "holds text after the end of data"},
      {"a program line after it", a + "erasepage\r\n", "holds text after the end of data"},
  };
  for (const row& r : rows) {
    write_file(dir / "bad.enc", r.file);
    write_file(dir / "back.ps", "earlier");
    const run_result bad = run_ruvek(dir.path, {"--decode", "bad.enc", "back.ps"});
    EXPECT_EQ(bad.status, 1) << r.label;
    EXPECT_NE(bad.console.find(closing + "\a\nCannot decode bad.enc: record "), std::string::npos)
        << r.label << bad.console;
    EXPECT_NE(bad.console.find(r.message), std::string::npos) << r.label << bad.console;
    EXPECT_EQ(read_file(dir / "back.ps"), "earlier") << r.label;
  }
  // An encoding made before files carried the check: decoded, with a note.
  write_file(dir / "old.enc", old);
  const run_result unchecked = run_ruvek(dir.path, {"--decode", "old.enc", "back.ps"});
  EXPECT_EQ(unchecked.status, 0);
  EXPECT_EQ(read_file(dir / "back.ps"), input);
  EXPECT_NE(unchecked.console.find(closing + "Note: old.enc carries no check of its data (an "
                                             "earlier encoding): its bytes could not be checked.\n"),
            std::string::npos)
      << unchecked.console;
  // Both forms written now carry the check, so neither may bring up the note.
  for (const char* name : {"a.enc", "f.enc"}) {
    const run_result good = run_ruvek(dir.path, {"--decode", name, "back.ps"});
    EXPECT_EQ(good.status, 0) << name;
    EXPECT_EQ(good.console.find("Note:"), std::string::npos) << name;
    EXPECT_EQ(read_file(dir / "back.ps"), input) << name;
  }
}

// The folder refuses new files while the output in it stays writable by its owner, so the decoder
// cannot write a new file beside it and swap it in. It must read the input through once before the
// first byte goes out.
TEST(DecodeRun, AnOutputWrittenInPlaceIsCheckedWholeBeforeItIsWritten) {
  // A folder the user may not add to, where the output itself is written.
  const uid_t uid = geteuid() == 0 ? 65534 : geteuid();
  const gid_t gid = geteuid() == 0 ? 65534 : getegid();
  temp_dir dir;
  // The copy lies in the test's folder and is handed to that user below, so it can be run even
  // where the build folder is closed to them.
  const std::string binary = dir / "ruvek";
  ASSERT_EQ(run_command({"cp", RUVEK_BINARY, binary}, 30).status, 0);
  std::string input;
  for (int i = 0; input.size() < 5000; ++i) input += std::to_string(i) + " pop\n";
  write_file(dir / "in.ps", input);
  ASSERT_EQ(run_ruvek(dir.path, {"--encode", "ascii85", "in", "in.enc"}).status, 0);
  const std::string encoded = read_file(dir / "in.enc");
  write_file(dir / "short.enc", encoded.substr(0, encoded.size() / 2));
  ASSERT_EQ(mkdir((dir / "closed").c_str(), 0755), 0);
  write_file(dir / "closed/out.ps", "earlier");
  // The empty name is the folder itself. For a user who is not root these calls set the owner
  // already there, which is allowed.
  for (const char* name : {"", "ruvek", "in.enc", "short.enc", "closed", "closed/out.ps"})
    ASSERT_EQ(chown((dir / name).c_str(), uid, gid), 0) << name;
  // This comes after out.ps is made: a closed folder would refuse the file.
  ASSERT_EQ(chmod((dir / "closed").c_str(), 0555), 0);
  const run_result cut = run_ruvek_as(uid, gid, binary, dir.path,
                                      {"--decode", "short.enc", "closed/out.ps"});
  if (cut.status == cannot_switch_user) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.console.find("Cannot decode short.enc: the data is cut short"), std::string::npos)
      << cut.console;
  EXPECT_EQ(read_file(dir / "closed/out.ps"), "earlier");
  // From a pipe the input cannot be read twice: refused before writing.
  std::vector<std::string> shell = {"sh", "-c", "cd \"$0\" && exec \"$@\" <in.enc >out 2>&1",
                                    dir.path, "setpriv", "--reuid=" + std::to_string(uid),
                                    "--regid=" + std::to_string(gid), "--clear-groups",
                                    "sh", "-c", "cat | ./ruvek --decode - closed/out.ps"};
  // Only root can switch user with setpriv. The inner "cat |" matters: "<in.enc" alone would give
  // ruvek a real file, which can be read again from the start. The pipeline's status is that of
  // its last command, ruvek.
  if (geteuid() == 0 && !find_program("setpriv").empty()) {
    const command_result piped = run_command(shell, 60);
    EXPECT_EQ(piped.status, 1);
    EXPECT_NE(read_file(dir / "out").find(
                  "Cannot decode -: closed/out.ps can only be written in place (its folder "
                  "takes no new file), and the input cannot be read twice to check it first."),
              std::string::npos)
        << read_file(dir / "out");
    EXPECT_EQ(read_file(dir / "closed/out.ps"), "earlier");
  }
  // A whole input is checked, then written.
  const run_result good = run_ruvek_as(uid, gid, binary, dir.path,
                                       {"--decode", "in.enc", "closed/out.ps"});
  EXPECT_EQ(good.status, 0) << good.console;
  EXPECT_EQ(read_file(dir / "closed/out.ps"), input);
  // Opens the folder again, since out.ps cannot be removed from one without write permission.
  chmod((dir / "closed").c_str(), 0755);
}

TEST(DecodeRun, MemoryStaysFlatWhateverTheRecordLength) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's own mappings do not start under a heap limit";
#endif
  // One record of 60 MiB of data: a run that held it whole would need
  // several times that; under a 32 MiB heap limit it must still decode.
  temp_dir dir;
  // 48 MiB of bytes become 60 MiB of digits, at 5 for every 4.
  std::string bytes(48 << 20, '\0');
  std::uint32_t x = 1;
  for (char& c : bytes) {
    // The unsigned arithmetic wraps at 32 bits by design. The top byte is taken because the low
    // bits of such a generator repeat after short cycles, and the fixed start gives the same data
    // on each run.
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 24);
  }
  std::string data;
  // Room for the whole text at once, so that appending never copies it to a larger block.
  data.reserve(bytes.size() / 4 * 5 + 100);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t v = 0;
    for (int j = 0; j < 4; ++j) v = v << 8 | static_cast<unsigned char>(bytes[i + j]);
    char c[5];
    // The remainder is the lowest digit, so the group is filled from its end. Bytes 0 0 1 0 make v
    // = 256 = 3 * 85 + 1, digits 0 0 0 3 1, written !!!$".
    for (int j = 4; j >= 0; --j) {
      c[j] = static_cast<char>('!' + v % 85);
      v /= 85;
    }
    data.append(c, 5);
  }
  write_file(dir / "big.enc", "%!PS\ncurrentfile /ASCII85Decode filter cvx exec\n" + data + "~>\n");
  data.clear();
  // clear() alone keeps the capacity; this asks for the 60 MiB to be given back before the run
  // starts.
  data.shrink_to_fit();
  spawn_options o;
  o.dir = dir.path;
  o.args = {"--decode", "big.enc", "big.ps"};
  // The limit of 32 MiB is below both the encoded record and the decoded data, so holding either
  // whole would fail.
  o.data_limit = 32L << 20;
  const ended e = run_ruvek_with(o);
  EXPECT_EQ(e.signal, 0);
  EXPECT_EQ(e.status, 0) << e.console.substr(e.console.size() > 400 ? e.console.size() - 400 : 0);
  // Compared inside EXPECT_TRUE, so that a failure does not print 48 MiB.
  EXPECT_TRUE(read_file(dir / "big.ps") == bytes);
}

TEST(EncodeRun, FlateUnderAHeapLimitWritesTheWholeFileOrNone) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's own mappings do not start under a heap limit";
#endif
  // 3 MB in 23 blocks on every core, each limit from too little for one
  // thread to room for all: a run gives the same file as one thread does,
  // or says that memory is short with status 1 and leaves the earlier
  // output. Short of room for every thread and block, fewer blocks wait:
  // even the smallest limit one thread works under serves every core.
  temp_dir dir;
  std::string input;
  // 7919 and 100003 share no factor, so the leading numbers do not repeat within the file. It ends
  // before 100000 lines, which keeps the product within an int.
  for (int i = 0; input.size() < 3000000; ++i)
    input += std::to_string(i * 7919 % 100003) + " 72 moveto (line " + std::to_string(i) +
             ") show\n";
  write_file(dir / "in.ps", input);
  ASSERT_EQ(run_ruvek(dir.path, {"--jobs", "1", "--encode", "flate", "in.ps", "one.enc"}).status, 0);
  const std::string one_thread = read_file(dir / "one.enc");
  // Puts "earlier" back before each run, so that the file of a run that succeeded cannot pass for
  // the result of the next.
  auto run_under = [&](long mib, const std::string& jobs) {
    write_file(dir / "in.enc", "earlier");
    spawn_options o;
    o.dir = dir.path;
    o.args = {"--jobs", jobs, "--encode", "flate", "in.ps", "in.enc"};
    o.data_limit = mib << 20;
    return run_ruvek_with(o);
  };
  // Stays -1 until a run succeeds, which also ends the loop: the result is the smallest whole
  // number of MiB that one thread works under.
  long least_for_one = -1;
  for (long mib = 1; mib <= 24 && least_for_one < 0; ++mib)
    if (run_under(mib, "1").status == 0) least_for_one = mib;
  // Stops here if no limit was enough, since the loop below would otherwise start from -1.
  ASSERT_GT(least_for_one, 0);
  int whole = 0;
  for (long mib = least_for_one; mib <= 24; ++mib) {
    // Asks for 15 jobs at each limit from that smallest one up, and accepts just two endings: the
    // one-thread file byte for byte, or the memory message with the earlier output intact.
    const ended e = run_under(mib, "15");
    const std::string at = std::to_string(mib) + " MiB";
    EXPECT_EQ(e.signal, 0) << at;
    // Checked after success and failure alike: no working file with this prefix may stay in the
    // folder.
    EXPECT_TRUE(names_starting(dir.path, ".ruvek-").empty()) << at;
    if (e.status == 0) {
      ++whole;
      EXPECT_TRUE(read_file(dir / "in.enc") == one_thread) << at;
    } else {
      EXPECT_EQ(e.status, 1) << at;
      EXPECT_NE(e.console.find("Not enough memory"), std::string::npos) << at << e.console;
      EXPECT_EQ(read_file(dir / "in.enc"), "earlier") << at;
    }
    if (mib == least_for_one) {
      // At the smallest limit a clean refusal is not enough: 15 jobs must manage with what one
      // needs.
      EXPECT_EQ(e.status, 0) << "at the least one thread needs";
    }
  }
  EXPECT_GT(whole, 0);
}
