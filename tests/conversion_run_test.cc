// End-to-end runs of the built ruvek: output files, console text and exit
// status, byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <filesystem>

#include "help/help_texts.h"
#include "support/console_capture.h"
#include "support/dos_eps_files.h"
#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/spawn_ruvek.h"

namespace {

// The console texts the run shows, in code page 437 or UTF-8.
struct screen {
  // The default is the code page 437 form, which matches the runs below that pass no locale and
  // those that export LC_ALL=C; only "C.UTF-8" runs need screen{true}.
  bool utf8 = false;

  std::string g(const char* cp437, const char* u) const { return utf8 ? u : cp437; }
  // Repeats whole strings rather than one char, because a box character is one byte in code page
  // 437 but three in UTF-8.
  std::string run(const char* cp437, const char* u, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) s += g(cp437, u);
    return s;
  }
  // n counts screen columns, not bytes: h(15) is 15 bytes in code page 437 and 45 in UTF-8.
  std::string h(int n) const { return run("\xCD", "\u2550", n); }
  std::string bar() const { return g("\xBA", "\u2551"); }

  // Both cells are 15 columns wide, blanks included, to match the h(15) runs above and below them;
  // a change to the version or date text has to keep that width or change the runs.
  std::string title() const {
    return "\n" + g("\xC9", "\u2554") + h(15) + g("\xD1", "\u2564") + h(15) +
           g("\xBB", "\u2557") + "\n" + bar() + "  Ruvek  2.73  " +
           g("\xB3", "\u2502") + "  Apr 11 1991  " + bar() + "\n" +
           g("\xC8", "\u255A") + h(15) + g("\xCF", "\u2567") + h(15) +
           g("\xBC", "\u255D") + "\n";
  }
  // Each label takes 15 columns, the name is padded to 15 and one blank follows, which makes the
  // 31 of h(31). A name longer than 15 is not cut but pushes the right bar outward. The lower
  // border widens the box to 31 + 1 + 27 = 59 columns, the inner width that row() and closing()
  // use.
  std::string file_box(const std::string& in, const std::string& out) const {
    char in_cell[256], out_cell[256];
    std::snprintf(in_cell, sizeof in_cell, "%-15s", in.c_str());
    std::snprintf(out_cell, sizeof out_cell, "%-15s", out.c_str());
    return "\n" + g("\xC9", "\u2554") + h(31) + g("\xBB", "\u2557") + "\n" +
           bar() + "  Input file:  " + in_cell + " " + bar() + "\n" + bar() +
           " Output file:  " + out_cell + " " + bar() + "\n" +
           g("\xCC", "\u2560") + h(31) + g("\xCA", "\u2569") + h(27) +
           g("\xBB", "\u2557") + "\n";
  }
  // The text is 59 columns wide while the numbers fit their fields: 13 + 5, 15 + 5, 13 + 7 and a
  // last blank. The leading CR makes each row overwrite the line before it. Pass trailing as false
  // for the last row of a file, which closing() follows directly with a newline.
  std::string row(std::int64_t in, std::int64_t out, std::int64_t chars,
                  bool trailing = true) const {
    // Three 64-bit numbers of up to 20 characters each, with 42 columns of fixed text, come to
    // 102, so the buffer cannot cut a row short.
    char text[200];
    std::snprintf(text, sizeof text,
                  " Input line: %-5" PRId64 "  Output line: %-5" PRId64
                  "  Character: %-7" PRId64 " ",
                  in, out, chars);
    return "\r" + bar() + text + bar() + (trailing ? "\r" : "");
  }
  std::string closing() const {
    return "\n" + g("\xC8", "\u255A") + h(59) + g("\xBC", "\u255D") + "\n";
  }
};

// The notice covers 38 columns and the 19 blanks after it bring the line to 57; the final CR lets
// the wipe start over it.
const std::string first_notice = "\r% % % % % reading input file % % % % %" +
                                 std::string(19, ' ') + "\r";
// 39 blanks are enough to cover the notice's 38 visible columns. There is no closing CR here,
// since the row that follows begins with its own.
const std::string first_wipe = "\r" + std::string(39, ' ');
// Differs from the first notice in its leading blank, its capital letter and its padding: 39 + 20
// = 59 columns, the inner width of the box. Byte for byte comparisons need the two kept apart.
const std::string later_notice =
    "\r % % % % % Reading input file % % % % %" + std::string(20, ' ') + "\r";
const std::string later_wipe = "\r" + std::string(59, ' ') + "\r";
const std::string done = "\a\n\nDone\n";

const char no_such[] = "No such file or directory";

std::string unable(const std::string& name, const std::string& why) {
  return "\a\n* * * openfile: Unable to open " + name + ": " + why + " * * * \n\n";
}
const std::string same_name = "\a\nCannot allow infile = outfile\n\n";

// Runs a shell command line in dir, with "$R" the binary and standard error
// going to dir/err (standard output to stdout_path when one is given).
command_result run_shell_in(const temp_dir& dir, const std::string& shell,
                            const std::string& stdout_path = "") {
  // The directory and the binary go in as $0 and $1, so their paths need no quoting of their own.
  // The redirection is appended to the end of the line and so applies to the last command of a
  // pipeline: in "cat in.ps | $R - -" it catches the console of ruvek, not of cat. "err" lands in
  // dir because the cd comes first in the same shell.
  return run_command({"sh", "-c", "cd \"$0\" && R=\"$1\" && export LC_ALL=C && " + shell +
                                      " 2>err",
                      dir.path, RUVEK_BINARY},
                     60, "", stdout_path);
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size())
    ++n;
  return n;
}

// Uses lstat so that a symbolic link counts as present even when its target is missing.
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Numbering the lines makes a lost, repeated or swapped line show in a comparison. Each line is
// far shorter than a record, so the converter has no reason to break it.
std::string lines_of(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

}  // namespace

// The title comes first, then a bell and the usage text. The locale decides which form of the box
// characters is expected, hence the two passes.
TEST(ConversionRun, NoArgumentShowsTheUsageText) {
  for (bool utf8 : {false, true}) {
    temp_dir dir;
    screen s{utf8};
    run_result r = run_ruvek(dir.path, {}, utf8 ? "C.UTF-8" : "C");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, s.title() + "\a" + usage_text);
  }
}

TEST(ConversionRun, TenCharactersWithAndWithoutALineEnd) {
  for (bool utf8 : {false, true}) {
    screen s{utf8};
    temp_dir dir;
    write_file(dir / "stuff.ps", "0123456789\r\n");
    run_result r = run_ruvek(dir.path, {"stuff"}, utf8 ? "C.UTF-8" : "C");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir / "stuff.out"), "0123456789\r\n\r\n");
    EXPECT_EQ(r.console, s.title() + s.file_box("stuff.ps", "stuff.out") +
                             first_notice + first_wipe + s.row(0, 0, 0) +
                             s.row(2, 2, 12, false) + s.closing());

    write_file(dir / "bare.ps", "0123456789");
    r = run_ruvek(dir.path, {"bare.ps"}, utf8 ? "C.UTF-8" : "C");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir / "bare.out"), "0123456789\r\n");
    // Only the end of the console is checked here; the notices before it are the same as in the
    // run above.
    EXPECT_NE(r.console.find(s.row(1, 1, 10, false) + s.closing()),
              std::string::npos);
  }
}

TEST(ConversionRun, OutputNamesFromTheCommandLine) {
  struct row {
    std::vector<std::string> args;
    std::string input, output;
  };
  const row rows[] = {
      {{"stuff"}, "stuff.ps", "stuff.out"},
      {{"stuff.eps"}, "stuff.eps", "stuff.out"},
      {{"stuff", ".foo"}, "stuff.ps", "stuff.foo"},
      {{"stuff", "out"}, "stuff.ps", "out.out"},
      {{"stuff", "out.x"}, "stuff.ps", "out.x"},
      {{"stuff", "out.x.y"}, "stuff.ps", "out.x.y"},
      {{"x.y.z"}, "x.y.z", "x.y.out"},
      {{"my.chart.ps"}, "my.chart.ps", "my.chart.out"},
      {{"README-ps"}, "README-ps", "README-ps.out"},
      {{"?", "x"}, "?.ps", "x.out"},
      {{"Mixed.PS", "Other"}, "Mixed.PS", "Other.out"},
      {{"./stuff.ps"}, "./stuff.ps", "./stuff.out"},
      {{"v1.2/chart"}, "v1.2/chart.ps", "v1.2/chart.out"},
      {{"../up/stuff"}, "../up/stuff.ps", "../up/stuff.out"},
  };
  for (const row& r : rows) {
    temp_dir dir;
    std::filesystem::create_directories(dir / "v1.2");
    std::filesystem::create_directories(dir / "up");
    std::filesystem::create_directories(dir / "work");
    const std::string cwd = r.input.rfind("../", 0) == 0 ? dir / "work" : dir.path;
    write_file(cwd + "/" + r.input, "a b c d e\r\n");
    run_result got = run_ruvek(cwd, r.args);
    EXPECT_EQ(got.status, 0) << r.input;
    EXPECT_EQ(read_file(cwd + "/" + r.output), "a b c d e\r\n\r\n") << r.output;
    EXPECT_NE(got.console.find("Input file:  " + r.input), std::string::npos)
        << r.input;
    EXPECT_NE(got.console.find("Output file:  " + r.output), std::string::npos)
        << r.output;
  }
}

TEST(ConversionRun, MoreNamesThanTheRunTakesAreAUsageError) {
  struct row {
    std::vector<std::string> args;
    std::string console;  // after the title box, when there is one
    bool title;           // three names: refused once the input is known
  };
  const row rows[] = {
      {{"a.ps", "b.ps", "c.ps"}, "\a\nToo many names: c.ps\n", true},
      {{"a", "x", "y", "z", "w"}, "\a\nToo many names: z\n", false},
      {{"list.dat", ".ps", ".out", "more"}, "\a\nToo many names: more\n", false},
      {{"-", "x", "y"}, "\a\nToo many names: y\n", false},
  };
  for (const row& r : rows) {
    temp_dir dir;
    write_file(dir / "a.ps", "a b c d e f\r\n");
    write_file(dir / "b.ps", "b b c d e f\r\n");
    write_file(dir / "list.dat", "DIRECTORY\r\na\r\n");
    run_result got = run_ruvek(dir.path, r.args);
    EXPECT_EQ(got.status, 2) << r.console;
    EXPECT_EQ(got.console, (r.title ? screen{}.title() : "") + r.console + usage_text);
    // Nothing was written.
    EXPECT_EQ(read_file(dir / "b.ps"), "b b c d e f\r\n");
    for (const char* name : {"a.out", "x.out", "c.ps"}) EXPECT_FALSE(exists(dir / name)) << name;
  }
  // A directory file takes the third name.
  temp_dir dir;
  write_file(dir / "a.eps", "a b c d e f\r\n");
  write_file(dir / "list.dat", "DIRECTORY\r\na\r\n");
  EXPECT_EQ(run_ruvek(dir.path, {"list.dat", ".eps", ".x"}).status, 0);
  EXPECT_EQ(read_file(dir / "a.x"), "a b c d e f\r\n\r\n");
}

// The comparison has to be of files, not of spellings: "./stuff.ps" and a link to the input are
// refused as well. The input must keep its contents, so the refusal has to come before the output
// is opened for truncation.
TEST(ConversionRun, AnOutputThatIsTheInputIsRefused) {
  struct row {
    std::vector<std::string> args;
    std::string input;
  };
  const row rows[] = {
      {{"stuff.ps", "stuff.ps"}, "stuff.ps"},
      {{"stuff", ".ps"}, "stuff.ps"},
      {{"stuff.out"}, "stuff.out"},
      {{"stuff", "./stuff.ps"}, "stuff.ps"},
      {{"stuff", "link"}, "stuff.ps"},  // link.out is a link to the input
  };
  for (const row& r : rows) {
    temp_dir dir;
    write_file(dir / r.input, "keep me\r\n");
    // Made for every row, though only the "link" row names it. In the "stuff.out" row its target
    // does not exist, which does no harm.
    symlink("stuff.ps", (dir / "link.out").c_str());
    run_result got = run_ruvek(dir.path, r.args);
    EXPECT_EQ(got.status, 1) << r.args[0];
    // No file box is expected: the refusal follows the title directly.
    EXPECT_EQ(got.console, screen{}.title() + same_name) << r.args[0];
    EXPECT_EQ(read_file(dir / r.input), "keep me\r\n") << r.args[0];
    // In the row whose input is itself stuff.out that file has to exist, so the check for a stray
    // default output applies to the other rows only.
    if (r.input == "stuff.ps") {
      EXPECT_FALSE(exists(dir / "stuff.out")) << r.args[0];
    }
  }
}

TEST(ConversionRun, FailuresOfASingleFileRun) {
  screen s;
  temp_dir dir;
  // No such input.
  run_result r = run_ruvek(dir.path, {"nothere"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, s.title() + unable("nothere.ps", no_such));
  // A directory is no input.
  std::filesystem::create_directories(dir / "sub.ps");
  r = run_ruvek(dir.path, {"sub"});
  EXPECT_EQ(r.console, s.title() + unable("sub.ps", "Is a directory"));
  EXPECT_EQ(r.status, 1);
  // An empty input, and one of white space alone.
  for (const char* bytes : {"", " \r\n\t \n"}) {
    write_file(dir / "empty.ps", bytes);
    r = run_ruvek(dir.path, {"empty"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, s.title() + "\a\nInput file empty.ps is empty!\n\n");
    EXPECT_FALSE(exists(dir / "empty.out"));
  }
  // Fewer than nine characters that are not white space are PostScript.
  const std::pair<const char*, const char*> short_files[] = {
      {"showpage", "showpage\r\n"}, {"  a b\r\n", "  a b\r\n\r\n"}, {"x", "x\r\n"}};
  for (const auto& [bytes, converted] : short_files) {
    write_file(dir / "tiny.ps", bytes);
    r = run_ruvek(dir.path, {"tiny"});
    EXPECT_EQ(r.status, 0) << bytes << r.console;
    EXPECT_EQ(read_file(dir / "tiny.out"), converted) << bytes;
  }
  // An input of comments only is empty after its first fill.
  write_file(dir / "notes.ps", "%%Title: x\r\n");
  r = run_ruvek(dir.path, {"notes"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "notes.out"), "\r\n\r\n");
  // An output that cannot be opened.
  write_file(dir / "in.ps", "some text\r\n");
  r = run_ruvek(dir.path, {"in", "missing/out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, s.title() + unable("missing/out.out", no_such));
}

TEST(ConversionRun, TextThatCannotBeBrokenStopsTheRun) {
  // The message names the window the cut was sought in: one more than the
  // record length.
  struct row {
    std::vector<std::string> options;
    std::size_t window;
  };
  const row rows[] = {{{}, 80}, {{"--width", "30"}, 31}, {{"--width=255"}, 256}};
  for (const row& w : rows) {
    temp_dir dir;
    const std::string solid(w.window + 5, '#');
    write_file(dir / "wide.ps", "ok\r\n" + solid + "\r\n");
    std::vector<std::string> args = w.options;
    args.push_back("wide");
    run_result r = run_ruvek(dir.path, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(dir / "wide.out"), "ok\r\n" + solid.substr(0, w.window) + "\n");
    const std::string tail =
        "\a\n\nError!\nUnable to break input line number 2 into pieces less than " +
        std::to_string(w.window) + " bytes!\nOffending piece of text is\n" +
        solid.substr(0, w.window) + "\nCheck last line of output file for context.\n";
    ASSERT_GE(r.console.size(), tail.size());
    EXPECT_EQ(r.console.substr(r.console.size() - tail.size()), tail);
  }
}

TEST(ConversionRun, WidthSetsTheRecordLength) {
  // Words of three letters (not hex digits, whose runs have cuts of their
  // own): each record holds as many as fit in the length.
  std::string line;
  for (int i = 0; i < 100; ++i) line += "xyz ";
  // One copy of the line ends in CR LF and the other in LF alone; the records expected from them
  // end in CR LF either way.
  const std::string input = line + "\r\n" + line + "\n";
  for (int length : {2, 7, 40, 79, 200, 255}) {
    temp_dir dir;
    write_file(dir / "in.ps", input);
    run_result r = run_ruvek(dir.path, {"--width", std::to_string(length), "in"});
    if (length == 2) {  // "xyz" cannot be cut
      EXPECT_EQ(r.status, 1);
      continue;
    }
    EXPECT_EQ(r.status, 0) << length;
    // The expected records: the longest run of words within the length, the
    // blank after the last word carried to the next record.
    std::string expected;
    for (int n = 0; n < 2; ++n) {
      std::string rest = line;
      while (static_cast<int>(rest.size()) > length) {
        // The search may land on index length itself, because a blank just after a full record is
        // a valid cut. With length 7 the first cut is at index 7 and keeps "xyz xyz". The rest
        // then starts with a blank, so the next search from 7 finds index 4 and keeps " xyz", and
        // so on in records of four.
        std::size_t keep = rest.rfind(' ', static_cast<std::size_t>(length));
        while (keep > 0 && rest[keep - 1] == ' ') --keep;
        expected += rest.substr(0, keep) + "\r\n";
        rest.erase(0, keep);
      }
      // What is left fits whole, so its trailing blank stays: for length 7 this last piece is "
      // xyz ", five characters.
      expected += rest + "\r\n";
    }
    // The end of the text after the last line end is a record of its own.
    EXPECT_EQ(read_file(dir / "in.out"), expected + "\r\n") << length;
  }
  // Through a pipe as through files.
  temp_dir dir;
  write_file(dir / "in.ps", input);
  ASSERT_EQ(run_ruvek(dir.path, {"--width", "40", "in"}).status, 0);
  // Does not go through run_shell_in, as the console is dropped here and only the records and the
  // status matter. The status of a pipeline is that of its last command, which is ruvek.
  const command_result piped = run_command(
      {"sh", "-c", "cd \"$0\" && cat in.ps | \"$1\" --width 40 - - 2>/dev/null", dir.path,
       RUVEK_BINARY},
      60, "", dir / "stdout");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(read_file(dir / "stdout"), read_file(dir / "in.out"));
}

TEST(ConversionRun, AFullDiskIsAFailedWrite) {
  temp_dir dir;
  write_file(dir / "small.ps", "a small file\r\n");
  // On Linux each write to /dev/full fails with "no space left on device", so a link under the
  // output's name stands for a full disk.
  symlink("/dev/full", (dir / "small.out").c_str());
  run_result r = run_ruvek(dir.path, {"small"});
  EXPECT_EQ(r.status, 1);
  // The failure is reported below the closed box, not in the middle of it, and turns the status
  // into 1.
  const std::string tail =
      screen{}.closing() + "\a\nError writing to small.out!  Disk full?\n";
  ASSERT_GE(r.console.size(), tail.size());
  EXPECT_EQ(r.console.substr(r.console.size() - tail.size()), tail);
}

// Pins the limit from both sides: a single file of exactly 100000 characters ends without "Done",
// and one of 100001 ends with it.
TEST(ConversionRun, DoneAfterMoreThanAHundredThousandCharacters) {
  for (int extra : {0, 1}) {
    temp_dir dir;
    // Lines of 98 characters and CR LF, then a short last line.
    std::string text;
    // 48 + 1 + 49 characters and the line end make 100 bytes, so 1000 lines fill the 100000
    // exactly. The 'c' text added below is then empty for extra 0 and one letter for extra 1. The
    // blank in the middle gives the converter a place to cut, since 98 characters do not fit the
    // default record.
    const std::string line = std::string(48, 'a') + " " + std::string(49, 'b') + "\r\n";
    while (text.size() + line.size() <= 100000) text += line;
    text += std::string(100000 - text.size() + extra, 'c');
    ASSERT_EQ(text.size(), 100000u + extra);
    write_file(dir / "big.ps", text);
    run_result r = run_ruvek(dir.path, {"big"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.console.find("Character: " + std::to_string(100000 + extra)),
              std::string::npos);
    // Compares two truth values, so that the same line demands "Done" for extra 1 and its absence
    // for extra 0. The size test comes first to keep the subtraction from wrapping.
    EXPECT_EQ(r.console.size() >= done.size() &&
                  r.console.substr(r.console.size() - done.size()) == done,
              extra == 1);
  }
}

TEST(ConversionRun, ReadingNoticesOfLaterFills) {
  temp_dir dir;
  // The text comes to 132890 bytes: two fills of 54000 and a rest of 24890.
  std::string text = lines_of(12000);  // well over two fills
  write_file(dir / "long.ps", text);
  run_result r = run_ruvek(dir.path, {"long"});
  EXPECT_EQ(r.status, 0);
  std::size_t notices = 0;
  // The notice and its wipe are searched for as one string, so they must follow each other
  // directly. Stepping at by one keeps find from returning the same match again.
  for (std::size_t at = 0; (at = r.console.find(later_notice + later_wipe, at)) !=
                           std::string::npos;
       ++at)
    ++notices;
  // The first fill has a notice of its own; the fill that meets the end
  // is the last one.
  ASSERT_NE(text.size() % 54000, 0u);
  // 132890 / 54000 is 2: three fills, less the first one, whose notice has another text. This
  // count holds only for a size that is not a multiple of the fill, which the line above makes
  // sure of.
  EXPECT_EQ(notices, text.size() / 54000);
  std::string expected = text + "\r\n";
  // Compared inside EXPECT_TRUE so that a failure does not print two texts of some 130 kilobytes.
  EXPECT_TRUE(read_file(dir / "long.out") == expected);
  EXPECT_EQ(r.console.substr(r.console.size() - done.size()), done);
}

// A file whose first word is "directory", in any of the letter cases used in these tests, is a
// list of inputs. The title appears once, the counts start again at 0 for each file, and "Done"
// ends the run however few characters it read.
TEST(ConversionRun, DirectoryListsConvertEveryEntry) {
  screen s;
  temp_dir dir;
  write_file(dir / "list.dat", "directory\r\nalpha\r\nBeta\r\n");
  write_file(dir / "alpha.ps", "A\r\n");
  // The list says "Beta" but only the lower case name exists, so this file is found only if the
  // entry is also tried in lower case.
  write_file(dir / "beta.ps", "B\r\n");
  run_result r = run_ruvek(dir.path, {"list.dat"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "alpha.out"), "A\r\n\r\n");
  EXPECT_EQ(read_file(dir / "beta.out"), "B\r\n\r\n");
  EXPECT_EQ(r.console,
            s.title() + s.file_box("alpha.ps", "alpha.out") + first_notice +
                first_wipe + s.row(0, 0, 0) + s.row(2, 2, 3, false) + s.closing() +
                s.file_box("beta.ps", "beta.out") + s.row(0, 0, 0) +
                later_notice + later_wipe + s.row(2, 2, 3, false) + s.closing() +
                done);
}

// After a list, one extension argument is for the outputs, and two are for the inputs and the
// outputs in that order. Each row creates only the input files of its pairs, so a pair also shows
// which spelling an entry falls back to: "delta.eps" is used as listed, while "gamma.eps" is found
// as gamma.ps.
TEST(ConversionRun, DirectoryEntriesAndTheirNames) {
  struct row {
    const char* name;
    std::string list;
    std::vector<std::string> extensions;
    std::vector<std::pair<std::string, std::string>> pairs;
  };
  // A listing is recognised although "Directory" is not its first word. The volume, total and
  // blank lines must not be taken for names.
  const std::string unsorted =
      " Volume in drive C is DISK1\r\n Directory of  C:\\CHARTS\r\n\r\n"
      "CHART    PS      1234   3-04-91  10:22a\r\n"
      "FLOW     PS      5678   3-04-91  10:23a\r\n"
      "        2 File(s)   1234567 bytes free\r\n";
  // The same lines in sorted order, which puts the total line ahead of the directory line.
  const std::string sorted =
      "        2 File(s)   1234567 bytes free\r\n Directory of  C:\\CHARTS\r\n"
      "CHART    PS      1234   3-04-91  10:22a\r\n"
      "FLOW     PS      5678   3-04-91  10:23a\r\n"
      " Volume in drive C is DISK1\r\n";
  const row rows[] = {
      {"extensions in a list", "DIRECTORY\r\ngamma.eps\r\ndelta.eps\r\n", {},
       {{"gamma.ps", "gamma.out"}, {"delta.eps", "delta.out"}}},
      {"unsorted listing", unsorted, {".EPS", ".FOO"},
       {{"chart.EPS", "chart.FOO"}, {"flow.eps", "flow.FOO"}}},
      {"sorted listing", sorted, {".foo"},
       {{"chart.ps", "chart.foo"}, {"flow.ps", "flow.foo"}}},
      {"names cut at a non-name character", "Directory\r\nmy-file\r\n", {},
       {{"my.ps", "my.out"}}},
      {"LF line ends", "directory\nalpha\nbeta\n", {},
       {{"alpha.ps", "alpha.out"}, {"beta.ps", "beta.out"}}},
  };
  for (const row& r : rows) {
    temp_dir dir;
    write_file(dir / "list.dat", r.list);
    // Each input names itself in its text, so an output made from the wrong entry would be
    // noticed.
    for (const auto& [in, out] : r.pairs) write_file(dir / in, "text of " + in + "\r\n");
    std::vector<std::string> args{"list.dat"};
    args.insert(args.end(), r.extensions.begin(), r.extensions.end());
    run_result got = run_ruvek(dir.path, args);
    EXPECT_EQ(got.status, 0) << r.name;
    std::string boxes;
    for (const auto& [in, out] : r.pairs) {
      EXPECT_EQ(read_file(dir / out), "text of " + in + "\r\n\r\n") << r.name << " " << out;
      boxes += screen{}.file_box(in, out);
    }
    // The title also begins with a newline and the upper left corner, so the search starts behind
    // it.
    std::string shown;  // the file boxes alone, in order
    for (std::size_t at = screen{}.title().size();
         (at = got.console.find("\n\xC9", at)) != std::string::npos;) {
      // The top border ends in the same corner and newline as the bottom one. Searching from the
      // \xCC that opens the bottom border finds the right one; the + 2 takes in the corner and the
      // newline.
      std::size_t end = got.console.find("\xBB\n", got.console.find("\xCC", at));
      shown += got.console.substr(at, end + 2 - at);
      at = end;
    }
    EXPECT_EQ(shown, boxes) << r.name;
  }
}

TEST(ConversionRun, DirectoryRunFailuresAndEndings) {
  screen s;
  {
    temp_dir dir;  // the first listed file is empty: status 1, no more files
    write_file(dir / "list.dat", "DIRECTORY\r\nnone\r\nb\r\n");
    write_file(dir / "none.ps", "");
    write_file(dir / "b.ps", "b\r\n");
    run_result r = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find("\a\nfill_file_buff:  input file none.ps is empty!\n"),
              std::string::npos);
    EXPECT_FALSE(exists(dir / "b.out"));
  }
  {
    temp_dir dir;  // an empty later file gives one empty record
    write_file(dir / "list.dat", "DIRECTORY\r\na\r\nnone\r\n");
    write_file(dir / "a.ps", "a\r\n");
    write_file(dir / "none.ps", "");
    run_result r = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir / "none.out"), "\r\n");
    EXPECT_NE(r.console.find(s.row(1, 1, 0, false) + s.closing() + done),
              std::string::npos);
  }
  {
    // A listed file that cannot be opened ends the run before its list is
    // done: "Done" as after every directory run, but status 1.
    temp_dir dir;
    write_file(dir / "list.dat", "DIRECTORY\r\na\r\ngone\r\nc\r\n");
    write_file(dir / "a.ps", "a\r\n");
    write_file(dir / "c.ps", "c\r\n");
    run_result r = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find(s.closing() + unable("gone.ps", no_such) +
                             "\n1 listed file was not converted: c.ps\n" + done),
              std::string::npos);
    EXPECT_FALSE(exists(dir / "c.out"));
  }
  {
    // So does a listed output that cannot be opened (a folder by its name).
    temp_dir dir;
    write_file(dir / "list.dat", "DIRECTORY\r\na\r\nb\r\nc\r\n");
    for (const char* name : {"a.ps", "b.ps", "c.ps"}) write_file(dir / name, "x\r\n");
    std::filesystem::create_directories(dir / "b.out");
    run_result r = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find(s.closing() + unable("b.out", "Is a directory") +
                             "\n1 listed file was not converted: c.ps\n" + done),
              std::string::npos)
        << r.console;
    EXPECT_EQ(read_file(dir / "a.out"), "x\r\n\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "b.out"));
    EXPECT_FALSE(exists(dir / "c.out"));
  }
  {
    temp_dir dir;  // a list with no names
    write_file(dir / "list.dat", "DIRECTORY\r\n\r\n");
    run_result r = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, s.title() + "\a\nDirectory file list.dat is empty or "
                                     "doesn't contain a valid input file name!\n\n");
  }
  {
    temp_dir dir;  // the word alone, with no line end
    write_file(dir / "list.dat", "DIRECTORY");
    run_result r = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, s.title() + "\a\nInput file list.dat is empty!\n\n");
  }
  {
    temp_dir dir;  // an unclosed string does not reach the next file
    write_file(dir / "list.dat", "DIRECTORY\r\nopen\r\nnext\r\n");
    write_file(dir / "open.ps", "(never closed\r\n");
    write_file(dir / "next.ps", "a %gone\r\n");
    run_result r = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir / "next.out"), "a \r\n\r\n");
  }
  {
    temp_dir dir;  // an output over its own input is refused, the run ends
    write_file(dir / "list.dat", "DIRECTORY\r\na\r\nb\r\n");
    write_file(dir / "a.ps", "a\r\n");
    write_file(dir / "b.ps", "b\r\n");
    run_result r = run_ruvek(dir.path, {"list.dat", ".ps", ".ps"});
    EXPECT_EQ(read_file(dir / "a.ps"), "a\r\n");
    EXPECT_EQ(read_file(dir / "b.ps"), "b\r\n");
    EXPECT_NE(r.console.find(same_name), std::string::npos);
    EXPECT_EQ(r.status, 1);
  }
}

TEST(ConversionRun, AnInputThatCannotBeRewoundConvertsWhole) {
  // What was read to tell a directory file from PostScript is converted
  // too: the run over a pipe shows and writes what the run over a file does.
  signal(SIGPIPE, SIG_IGN);
  const std::pair<const char*, std::string> rows[] = {
      {"two lines", "72 720 moveto\r\n1 2 add pop\r\n"},
      {"leading blanks and tabs", "  \t \r\n 72 720 moveto\r\n"},
      {"a comment first", "%!PS-Adobe-3.0\r\n1 2 add pop\r\n"},
      {"a listing's volume line first", "Volume in drive C\r\n%!PS\r\nshowpage\r\n"},
      {"more blanks than a block", std::string(100000, ' ') + "1 2 add pop\r\n"},
  };
  for (const auto& [label, input] : rows) {
    // Two directories let both runs use the names in.ps and in.out, so their consoles can be
    // compared without changing the file box.
    temp_dir file_dir, pipe_dir;
    write_file(file_dir / "in.ps", input);
    const run_result from_file = run_ruvek(file_dir.path, {"in"});
    for (bool through_stdin : {false, true}) {
      // A FIFO named as the input, or a link to /dev/stdin with a FIFO as
      // standard input.
      std::remove((pipe_dir / "in.ps").c_str());
      // The first pass has nothing to remove and the result is ignored; the second pass needs both
      // names free for the new FIFO and link.
      std::remove((pipe_dir / "feed").c_str());
      const std::string fifo = pipe_dir / (through_stdin ? "feed" : "in.ps");
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      spawn_options o;
      o.dir = pipe_dir.path;
      o.args = {"in"};
      if (through_stdin) {
        ASSERT_EQ(symlink("/dev/stdin", (pipe_dir / "in.ps").c_str()), 0);
        o.stdin_path = fifo;
      }
      // Must come before the open below: opening a FIFO for writing blocks until some process
      // opens it for reading.
      spawned p = spawn_ruvek(o);
      const int feed = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(feed, 0);
      if (through_stdin) {
        // Opening /dev/stdin opens the FIFO anew, which waits for a writer:
        // the feed is written once the run has its input open.
        const std::string fds = "/proc/" + std::to_string(p.pid) + "/fd";
        // Looks for a descriptor other than 0 that leads to the FIFO, which is the sign that the
        // run has opened its input itself. The error codes keep a process or descriptor that
        // disappears meanwhile from raising an exception.
        auto input_open = [&] {
          std::error_code ec;
          for (const auto& fd : std::filesystem::directory_iterator(fds, ec))
            if (fd.path().filename() != "0" &&
                std::filesystem::read_symlink(fd.path(), ec) == fifo)
              return true;
          return false;
        };
        // Polls every 10 ms and gives up after 1000 tries, about ten seconds, so a run that never
        // opens its input does not keep the test in this loop.
        for (int i = 0; i < 1000 && !input_open(); ++i) usleep(10000);
      }
      // A pipe usually takes less than the 100000 blanks at once, so write is repeated from where
      // it stopped, until all is sent or an error ends it. This local count hides the console text
      // of the same name.
      std::size_t done = 0;
      for (ssize_t n; done < input.size() &&
                      (n = write(feed, input.data() + done, input.size() - done)) > 0;)
        done += static_cast<std::size_t>(n);
      // The reader sees the end of its input only when the last writer closes, so waiting for the
      // run before this close could last forever.
      close(feed);
      const ended e = wait_ruvek(p);
      EXPECT_EQ(e.status, from_file.status) << label << through_stdin;
      EXPECT_EQ(e.console, from_file.console) << label << through_stdin;
      EXPECT_EQ(read_file(pipe_dir / "in.out"), read_file(file_dir / "in.out"))
          << label << through_stdin;
    }
  }
}

TEST(ConversionRun, KeepCommentsKeepsEachCommentThatBeginsALine) {
  const std::string input =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n"
      "%%DocumentFonts: Times-Roman Helvetica Courier Symbol Times-Bold Helvetica-Bold "
      "Courier-Bold\n"
      "1 2 add = % a note\n  % indented\n(% in a string) =\n%-EOD-\n";
  struct row {
    std::vector<std::string> args;
    std::string output;
  };
  const row rows[] = {
      {{"--keep-comments", "in"},
       "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 10 10\r\n"
       "%%DocumentFonts: Times-Roman Helvetica Courier Symbol Times-Bold Helvetica-Bold\r\n"
       "%%+ Courier-Bold\r\n"
       "1 2 add = \r\n  \r\n(% in a string) =\r\n%-EOD-\r\n\r\n"},
      // Without it the header alone is kept, written the same.
      {{"in"},
       "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 10 10\r\n"
       "%%DocumentFonts: Times-Roman Helvetica Courier Symbol Times-Bold Helvetica-Bold\r\n"
       "%%+ Courier-Bold\r\n"
       "1 2 add = \r\n  \r\n(% in a string) =\r\n\r\n\r\n"},
  };
  for (const row& r : rows) {
    temp_dir dir;
    write_file(dir / "in.ps", input);
    run_result got = run_ruvek(dir.path, r.args);
    EXPECT_EQ(got.status, 0) << r.args[0];
    EXPECT_EQ(read_file(dir / "in.out"), r.output) << r.args[0];
  }
}

TEST(ConversionRun, OptionsAreAnsweredBeforeAnyFileIsOpened) {
  const std::string bad_width = "\a\nRecord width must be a number from 2 to 255: ";
  struct row {
    std::vector<std::string> args;
    int status;
    std::string console;
  };
  const row rows[] = {
      {{"--help"}, 0, options_text},
      {{"-h", "in"}, 0, options_text},
      {{"in", "out", "--help"}, 0, options_text},
      {{"--version"}, 0, version_text},
      {{"--keep", "in"}, 2, "\a\nUnknown option --keep\n" + std::string(usage_text)},
      {{"in", "-x", "--bad"}, 2, "\a\nUnknown option -x\n" + std::string(usage_text)},
      // A short word that is no option is refused, never taken for a name.
      {{"in", "-o"}, 2, "\a\nUnknown option -o\n" + std::string(usage_text)},
      {{"-c", "in"}, 2, "\a\nUnknown option -c\n" + std::string(usage_text)},
      {{"-v"}, 2, "\a\nUnknown option -v\n" + std::string(usage_text)},
      {{"-help"}, 2, "\a\nUnknown option -help\n" + std::string(usage_text)},
      {{"--width", "256", "in"}, 2, bad_width + "--width 256\n" + usage_text},
      {{"in", "--width"}, 2, bad_width + "--width\n" + usage_text},
      {{"--width=x", "in"}, 2, bad_width + "--width=x\n" + usage_text},
  };
  for (const row& r : rows) {
    temp_dir dir;
    write_file(dir / "in.ps", "1 2 add\r\n");
    run_result got = run_ruvek(dir.path, r.args);
    EXPECT_EQ(got.status, r.status) << r.args[0];
    EXPECT_EQ(got.console, r.console) << r.args[0];
    EXPECT_FALSE(exists(dir / "in.out")) << r.args[0];
  }
  EXPECT_EQ(std::string(version_text).rfind("ruvek 2.73\n", 0), 0u);
  // After "--" an option's spelling is a name; "./--help" is one anyway.
  const std::vector<std::string> as_names[] = {{"--", "--help"}, {"./--help", "x"}};
  for (const auto& args : as_names) {
    temp_dir dir;
    write_file(dir / "--help.ps", "1 2 add\r\n");
    run_result got = run_ruvek(dir.path, args);
    EXPECT_EQ(got.status, 0) << args[0] << got.console;
    EXPECT_EQ(read_file(dir / (args[0] == "--" ? "--help.out" : "x.out")),
              "1 2 add\r\n\r\n")
        << args[0];
  }
  // So is an output word of one dash: "in -- -o" and "in ./-o" write -o.out.
  const std::vector<std::string> as_outputs[] = {{"in", "--", "-o"}, {"in", "./-o"}};
  for (const auto& args : as_outputs) {
    temp_dir dir;
    write_file(dir / "in.ps", "1 2 add\r\n");
    run_result got = run_ruvek(dir.path, args);
    EXPECT_EQ(got.status, 0) << args[1] << got.console;
    EXPECT_EQ(read_file(dir / "-o.out"), "1 2 add\r\n\r\n") << args[1];
  }
}

// Records written to "-" go to standard output and push the console to standard error; with a
// named output the console stays on standard output. A lone "-" as input implies "-" as output.
TEST(ConversionRun, PipesCarryTheRecordsAndTheConsoleGoesToStandardError) {
  const std::string inputs[] = {
      "%!PS\n72 720 moveto\n1 2 add pop\n",
      std::string(100000, ' ') + "1 2 add pop\r\n" + lines_of(3000),
  };
  const screen s;
  for (const std::string& input : inputs) {
    temp_dir dir;
    write_file(dir / "in.ps", input);
    const run_result from_file = run_ruvek(dir.path, {"in"});
    ASSERT_EQ(from_file.status, 0);
    const std::string records = read_file(dir / "in.out");
    // Removed so that the checks for in.out below can tell whether a piped run wrote to the
    // default name.
    std::remove((dir / "in.out").c_str());
    // The file run's console with other names in the file box.
    auto console_of = [&](const std::string& in, const std::string& out) {
      std::string c = from_file.console;
      const std::string box = s.file_box("in.ps", "in.out");
      const std::size_t at = c.find(box);
      EXPECT_NE(at, std::string::npos);
      return at == std::string::npos ? c : c.replace(at, box.size(), s.file_box(in, out));
    };
    struct row {
      std::string shell;  // run in dir with "$R" the binary
      std::string out, err;
      std::string out_file;  // the file the records go to, if any
    };
    const row rows[] = {
        {"cat in.ps | \"$R\" - -", records, console_of("-", "-"), ""},
        {"cat in.ps | \"$R\" -", records, console_of("-", "-"), ""},
        {"\"$R\" - - < in.ps", records, console_of("-", "-"), ""},
        {"\"$R\" in -", records, console_of("in.ps", "-"), ""},
        {"cat in.ps | \"$R\" - x", console_of("-", "x.out"), "", "x.out"},
        {"cat in.ps | \"$R\" - .txt", console_of("-", "-.txt"), "", "-.txt"},
    };
    for (const row& r : rows) {
      const command_result got = run_shell_in(dir, r.shell, dir / "stdout");
      EXPECT_EQ(got.status, 0) << r.shell;
      EXPECT_EQ(read_file(dir / "stdout"), r.out) << r.shell;
      EXPECT_EQ(read_file(dir / "err"), r.err) << r.shell;
      if (!r.out_file.empty()) {
        EXPECT_EQ(read_file(dir / r.out_file), records) << r.shell;
        // The next row must not find an output that an earlier one made.
        std::remove((dir / r.out_file).c_str());
      }
      EXPECT_FALSE(exists(dir / "in.out")) << r.shell;
      EXPECT_FALSE(exists(dir / "-.out")) << r.shell;
    }
  }
}

TEST(ConversionRun, StandardOutputThatIsTheInputIsRefused) {
  temp_dir dir;
  const std::string input = "1 2 add\r\n";
  write_file(dir / "in.ps", input);
  // ">>" matters here: with ">" the shell would empty in.ps before ruvek started. The second
  // command has the same file on both standard streams, with no name for the run to compare.
  for (const char* shell : {"\"$R\" in - >>in.ps", "\"$R\" - - <in.ps >>in.ps"}) {
    const command_result got = run_shell_in(dir, shell);
    EXPECT_EQ(got.status, 1) << shell;
    EXPECT_EQ(read_file(dir / "err"), screen{}.title() + same_name) << shell;
    EXPECT_EQ(read_file(dir / "in.ps"), input) << shell;
  }
}

TEST(ConversionRun, ADirectoryFileCannotComeThroughAPipe) {
  temp_dir dir;
  write_file(dir / "list", "DIRECTORY\r\nin\r\n");
  write_file(dir / "in.ps", "1 2 add\r\n");
  const std::string refused =
      "\a\nA directory file cannot come through a pipe: give its name\n";
  struct row {
    std::string shell, out, err;
  };
  const row rows[] = {
      {"cat list | \"$R\" - -", "", screen{}.title() + refused},
      {"\"$R\" - < list", "", screen{}.title() + refused},
      // The console in a pipe: the problem said on standard error too.
      {"cat list | \"$R\" - x", screen{}.title() + refused,
       "ruvek: -: a directory file cannot come through a pipe\n"},
  };
  for (const row& r : rows) {
    const command_result got = run_shell_in(dir, r.shell, dir / "stdout");
    EXPECT_EQ(got.status, 1) << r.shell;
    EXPECT_EQ(read_file(dir / "stdout"), r.out) << r.shell;
    EXPECT_EQ(read_file(dir / "err"), r.err) << r.shell;
    EXPECT_FALSE(exists(dir / "in.out")) << r.shell;
    EXPECT_FALSE(exists(dir / "x.out")) << r.shell;
  }
}

TEST(ConversionRun, DataRecordsCannotCarryIsReportedAfterTheClosingLine) {
  // With --encode none the file is converted and the line warns; by
  // default it is carried whole and the line notes why (the first reason).
  struct row {
    std::string input, what, reason;
  };
  const row rows[] = {
      {"<</Length 3>>stream\nabc\nendstream\n", "a stream read by byte count",
       "a stream read by byte count"},
      {"/d 1 string def\ncurrentfile d readstring\n\x89PNG\n", "binary bytes", "binary bytes"},
      {"(\x01) <</Length 3>>\nstream\nabc\n",
       "binary bytes and a stream read by byte count", "binary bytes"},
      {"(caf\xe9) show % \x01\n", "", ""},
  };
  for (const row& r : rows)
    for (const bool none : {true, false}) {
    screen s;
    temp_dir dir;
    write_file(dir / "in.ps", r.input);
    run_result got = run_ruvek(dir.path, none ? std::vector<std::string>{"--encode", "none", "in"}
                                              : std::vector<std::string>{"in"});
    EXPECT_EQ(got.status, 0);
    const std::string line =
        r.what.empty() ? ""
        : none ? "Warning: in.ps holds " + r.what +
                     "; its output will not draw the same. --encode ascii85 carries "
                     "it whole.\n"
               : "Note: in.ps holds " + r.reason + ": carried whole as ASCII85 data.\n";
    EXPECT_TRUE(got.console.size() > s.closing().size() + line.size() &&
                got.console.substr(got.console.size() - s.closing().size() - line.size()) ==
                    s.closing() + line)
        << r.what;
  }
}

TEST(ConversionRun, AListThatCanBeReadOnlyOnceRunsAsTheSameListInAFile) {
  // The list is read once, whole, before its first pair: a FIFO, a pipe
  // through a link to /dev/stdin and a file give the same run, checks and
  // all. The second list's first pair would write over b.ps through the
  // link a.out, which the list names as an input.
  const std::string lists[] = {
      "DIRECTORY\na\nb\n",
      "DIRECTORY\r\nb\r\nc\r\n",
      "directory\r\n\r\n",
  };
  for (const std::string& list : lists) {
    temp_dir file_dir;
    auto fill = [&](const temp_dir& d) {
      write_file(d / "a.ps", "%!PS\r\n72 720 moveto (a) show\r\n");
      write_file(d / "b.ps", "/b 1 def 1 2 add pop\r\n");
      write_file(d / "c.ps", "c\r\n");
      symlink("b.ps", (d / "a.out").c_str());
      write_file(d / "l.dat", list);
    };
    fill(file_dir);
    const command_result from_file = run_shell_in(file_dir, "\"$R\" l.dat", file_dir / "out");
    for (const char* shell :
         {"rm l.dat && mkfifo l.dat && { cat list.txt > l.dat & } && \"$R\" l.dat",
          "rm l.dat && ln -s /dev/stdin l.dat && cat list.txt | \"$R\" l.dat"}) {
      temp_dir dir;
      fill(dir);
      write_file(dir / "list.txt", list);
      const command_result got = run_shell_in(dir, shell, dir / "out");
      EXPECT_EQ(got.status, from_file.status) << shell << list;
      EXPECT_EQ(read_file(dir / "out"), read_file(file_dir / "out")) << shell << list;
      for (const char* name : {"a.ps", "b.ps", "c.ps", "b.out", "c.out"})
        EXPECT_EQ(read_file(dir / name), read_file(file_dir / name)) << shell << name;
    }
  }
  // What the runs over files give: the refusal keeps b.ps.
  temp_dir dir;
  write_file(dir / "a.ps", "a\r\n");
  write_file(dir / "b.ps", "/b 1 def 1 2 add pop\r\n");
  symlink("b.ps", (dir / "a.out").c_str());
  write_file(dir / "l.dat", "DIRECTORY\na\nb\n");
  const run_result r = run_ruvek(dir.path, {"l.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console,
            screen{}.title() + same_name + "\n1 listed file was not converted: b.ps\n");
  EXPECT_EQ(read_file(dir / "b.ps"), "/b 1 def 1 2 add pop\r\n");
}

TEST(ConversionRun, AListLongerThanSixtyFourMebibytesIsRefused) {
  for (const bool over : {false, true}) {
    temp_dir dir;
    // A sparse list: its head line, then NUL bytes, which name nothing, up
    // to 64 MiB after the word and its CR, or one byte more.
    const std::string head = "DIRECTORY\r\na\r\n";
    write_file(dir / "list.dat", head);
    write_file(dir / "a.ps", "a\r\n");
    ASSERT_EQ(truncate((dir / "list.dat").c_str(),
                       static_cast<off_t>((std::size_t{64} << 20) + 10 + over)),
              0);
    const run_result r = run_ruvek(dir.path, {"list.dat"});
    if (over) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.console,
                screen{}.title() + "\a\nDirectory file list.dat is longer than 64 MiB!\n\n");
      EXPECT_FALSE(exists(dir / "a.out"));
    } else {
      EXPECT_EQ(r.status, 0) << r.console;
      EXPECT_EQ(read_file(dir / "a.out"), "a\r\n\r\n");
    }
  }
}

TEST(ConversionRun, ListedNamesInAnyLetterCase) {
  // A listed name is lower-cased; when no file has that name, the name as
  // written is taken, then the one file of any letter case. The output's
  // base is the input's as found.
  struct row {
    const char* label;
    std::string list;
    std::vector<std::string> files;
    int status;
    std::vector<std::pair<std::string, std::string>> pairs;  // converted
    std::string tail;  // how the console ends
  };
  const std::string end = screen{}.closing() + done;
  const row rows[] = {
      {"lower-cased first", "DIRECTORY\r\nChart\r\nFLOW\r\n",
       {"chart.ps", "Chart.ps", "flow.ps"}, 0,
       {{"chart.ps", "chart.out"}, {"flow.ps", "flow.out"}}, end},
      {"as written", "DIRECTORY\r\nChart\r\nFLOW.Eps\r\n", {"Chart.ps", "FLOW.Eps"}, 0,
       {{"Chart.ps", "Chart.out"}, {"FLOW.Eps", "FLOW.out"}}, end},
      {"any case", "DIRECTORY\r\nCHART\r\nflow\r\n", {"chArt.PS", "Flow.ps"}, 0,
       {{"chArt.PS", "chArt.out"}, {"Flow.ps", "Flow.out"}}, end},
      {"several", "DIRECTORY\r\na\r\nDup\r\n", {"a.ps", "DUP.ps", "dUP.ps"}, 1,
       {{"a.ps", "a.out"}}, unable("dup.ps", no_such) + done},
      {"listed twice", "DIRECTORY\r\nChart\r\nCHART.ps\r\nz\r\n", {"Chart.ps", "z.ps"}, 1,
       {{"Chart.ps", "Chart.out"}},
       "\a\nChart.ps is listed twice\n\n\n1 listed file was not converted: z.ps\n" + done},
      {"twice, the first pair", "DIRECTORY\r\nx\r\nx\r\n", {"x.ps"}, 1,
       {{"x.ps", "x.out"}}, "\a\nx.ps is listed twice\n\n" + done},
  };
  for (const row& r : rows) {
    temp_dir dir;
    write_file(dir / "list.dat", r.list);
    for (const std::string& f : r.files) write_file(dir / f, "text of " + f + "\r\n");
    const run_result got = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(got.status, r.status) << r.label;
    std::string boxes;
    for (const auto& [in, out] : r.pairs) {
      EXPECT_EQ(read_file(dir / out), "text of " + in + "\r\n\r\n") << r.label << " " << out;
      boxes += screen{}.file_box(in, out);
    }
    EXPECT_EQ(count_of(got.console, "Input file:"), r.pairs.size()) << r.label;
    for (const auto& [in, out] : r.pairs)
      EXPECT_NE(got.console.find(screen{}.file_box(in, out)), std::string::npos) << r.label;
    EXPECT_TRUE(got.console.size() >= r.tail.size() &&
                got.console.substr(got.console.size() - r.tail.size()) == r.tail)
        << r.label << "\n" << got.console;
    EXPECT_FALSE(exists(dir / "z.out")) << r.label;
  }
}

namespace {

const std::string eps_file = "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 10 10\r\n"
                             "0 0 moveto 9 9 lineto stroke\r\n";

}  // namespace

TEST(ConversionRun, TheFirstLineAndAnEpsHeaderAreKeptWithNoNote) {
  // What --keep-comments writes of the header, the rest as without it; and
  // no line after the closing line.
  struct row {
    std::string input, records;
  };
  const row rows[] = {
      {eps_file, "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 10 10\r\n"
                 "0 0 moveto 9 9 lineto stroke\r\n\r\n"},
      {"%!PS-Adobe-2.0 EPSF-1.2\n%%EndComments\n%%Page: 1 1\n1 2 add pop\n",
       "%!PS-Adobe-2.0 EPSF-1.2\r\n%%EndComments\r\n\r\n1 2 add pop\r\n\r\n"},
      {"%!PS-Adobe-3.0\r\n%%Title: x\r\n1 2 add pop\r\n",
       "%!PS-Adobe-3.0\r\n\r\n1 2 add pop\r\n\r\n"},
      {"1 2 add pop\r\n%!PS-Adobe-3.0 EPSF-3.0\r\n", "1 2 add pop\r\n\r\n\r\n"},
  };
  const screen s;
  for (const row& r : rows) {
    temp_dir dir;
    write_file(dir / "in.ps", r.input);
    const run_result got = run_ruvek(dir.path, {"in"});
    EXPECT_EQ(got.status, 0) << r.input;
    EXPECT_TRUE(got.console.ends_with(s.closing())) << r.input << "\n" << got.console;
    EXPECT_EQ(read_file(dir / "in.out"), r.records) << r.input;
  }
}

TEST(ConversionRun, ADosEpsFileConvertsItsPostScriptSectionAlone) {
  // The section alone, as a file of its own, converts to the same records
  // with the same counts; the run says after it that the preview went.
  temp_dir section;
  write_file(section / "in.ps", eps_file);
  const run_result alone = run_ruvek(section.path, {"in"});
  ASSERT_EQ(alone.status, 0);
  const std::string records = read_file(section / "in.out");
  const std::string dos_note = "Note: in.ps is a DOS EPS file; its TIFF preview was dropped.\n";
  const std::string expected = alone.console + dos_note;
  for (bool preview_first : {false, true}) {
    temp_dir dir;
    write_file(dir / "in.ps", dos_eps_file(eps_file, preview_first));
    const run_result got = run_ruvek(dir.path, {"in"});
    EXPECT_EQ(got.status, 0) << preview_first;
    EXPECT_EQ(got.console, expected) << preview_first;
    EXPECT_EQ(read_file(dir / "in.out"), records) << preview_first;
    // Through a pipe, and in a directory run.
    const command_result piped = run_shell_in(dir, "cat in.ps | \"$R\" - -", dir / "stdout");
    EXPECT_EQ(piped.status, 0) << preview_first;
    EXPECT_EQ(read_file(dir / "stdout"), records) << preview_first;
    EXPECT_TRUE(read_file(dir / "err").ends_with(
        "Note: - is a DOS EPS file; its TIFF preview was dropped.\n"))
        << preview_first;
    write_file(dir / "list.dat", "DIRECTORY\r\nin\r\n");
    std::remove((dir / "in.out").c_str());
    const run_result listed = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(listed.status, 0) << preview_first;
    EXPECT_NE(listed.console.find(dos_note), std::string::npos);
    EXPECT_EQ(read_file(dir / "in.out"), records) << preview_first;
  }
  // Encoded, the section alone is carried: decoded, it is given back.
  {
    temp_dir dir;
    write_file(dir / "in.ps", dos_eps_file(eps_file, true));
    const run_result encoded = run_ruvek(dir.path, {"--encode", "flate", "in", "in.enc"});
    EXPECT_EQ(encoded.status, 0);
    EXPECT_TRUE(encoded.console.ends_with(dos_note)) << encoded.console;
    const run_result decoded = run_ruvek(dir.path, {"--decode", "in.enc", "back.ps"});
    EXPECT_EQ(decoded.status, 0) << decoded.console;
    EXPECT_EQ(read_file(dir / "back.ps"), eps_file);
  }
  // A directory file is told apart by its section.
  {
    temp_dir dir;
    write_file(dir / "list.dat", dos_eps_file("DIRECTORY\r\nfirst\r\n"));
    write_file(dir / "first.ps", "1 2 add\r\n");
    const run_result listed = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(listed.status, 0) << listed.console;
    EXPECT_EQ(read_file(dir / "first.out"), "1 2 add\r\n\r\n");
  }
  // The output is still checked against the file itself.
  temp_dir dir;
  write_file(dir / "in.ps", dos_eps_file(eps_file));
  const run_result same = run_ruvek(dir.path, {"in", "./in.ps"});
  EXPECT_EQ(same.status, 1);
  EXPECT_EQ(same.console, screen{}.title() + same_name);
}

TEST(ConversionRun, ADosEpsHeaderThatPointsOutsideTheFileStopsTheRun) {
  auto message = [](const std::string& name) {
    return "\a\nThe DOS EPS header of " + name + " points outside the file!\n";
  };
  const std::pair<std::size_t, std::uint32_t> rows[] = {
      {4, 1000000},  // the section's offset
      {8, 1000000},  // its length
  };
  for (const auto& [at, value] : rows) {
    temp_dir dir;
    std::string file = dos_eps_file(eps_file);
    set_header_value(file, at, value);
    write_file(dir / "in.ps", file);
    const run_result got = run_ruvek(dir.path, {"in"});
    EXPECT_EQ(got.status, 1) << at;
    EXPECT_EQ(got.console, screen{}.title() + message("in.ps") + "\n") << at;
    EXPECT_FALSE(exists(dir / "in.out")) << at;
    // Through a pipe an offset past the end shows at the start, a length
    // past the end only at the end of the pipe.
    for (const std::string options : {"", "--encode ascii85 "}) {
      const command_result piped =
          run_shell_in(dir, "cat in.ps | \"$R\" " + options + "- x");
      EXPECT_EQ(piped.status, 1) << at << options;
      EXPECT_NE(piped.output.find(message("-")), std::string::npos)
          << at << options << piped.output;
      EXPECT_FALSE(exists(dir / "x.out")) << at << options;
    }
    // In a directory run the list stops there, as at a file that cannot be
    // opened.
    write_file(dir / "list.dat", "DIRECTORY\r\nfirst\r\nin\r\nlast\r\n");
    write_file(dir / "first.ps", "1 2 add\r\n");
    write_file(dir / "last.ps", "3 4 add\r\n");
    const run_result listed = run_ruvek(dir.path, {"list.dat"});
    EXPECT_EQ(listed.status, 1) << at;
    EXPECT_NE(listed.console.find(message("in.ps")), std::string::npos) << at;
    EXPECT_EQ(read_file(dir / "first.out"), "1 2 add\r\n\r\n") << at;
    EXPECT_FALSE(exists(dir / "in.out")) << at;
    EXPECT_FALSE(exists(dir / "last.out")) << at;
  }
}

// A console sent to a file or a pipe hides no problem: each error, warning
// and note is also its quiet line on standard error, unless standard error
// is that same file; the console itself stays as it is.
TEST(ConversionRun, ProblemsOfAConsoleInAFileAreSaidOnStandardErrorToo) {
  struct row {
    const char* shell;  // run in the folder, $R the binary; 2>err after it
    int status;
    std::string err;
  };
  const row rows[] = {
      {"\"$R\" nosuch > out", 1, "ruvek: nosuch.ps: Unable to open: No such file or directory\n"},
      {"(\"$R\" nosuch; echo $? > st) | cat > out; exit $(cat st)", 1,
       "ruvek: nosuch.ps: Unable to open: No such file or directory\n"},
      {"\"$R\" bin > out", 0,
       "ruvek: bin.ps: note: holds binary bytes: carried whole as ASCII85 data\n"},
      {"\"$R\" --encode none bin > out", 0,
       "ruvek: bin.ps: warning: holds binary bytes; its output will not draw the same. "
       "--encode ascii85 carries it whole\n"},
      {"\"$R\" -x chart > out", 2, "ruvek: Unknown option -x\n"},
      // The same file: said once, on the console.
      {"\"$R\" nosuch > out 2>&1", 1, ""},
      // The console on standard error (the records on standard output):
      // the message framed there, once.
      {"\"$R\" nosuch - > out", 1, screen{}.title() + unable("nosuch.ps", no_such)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.shell);
    temp_dir dir;
    write_file(dir / "bin.ps", "abc \x01 def\n");
    write_file(dir / "eps.ps", "%!PS-Adobe-3.0 EPSF-3.0\n1 2 add\n");
    write_file(dir / "chart.ps", "1 2 add\n");
    const command_result got = run_shell_in(dir, "{ " + std::string(r.shell) + "; }");
    EXPECT_EQ(got.status, r.status);
    EXPECT_EQ(read_file(dir / "err"), r.err);
  }
  // The console file is what it was: the framed message alone.
  temp_dir dir;
  run_shell_in(dir, "\"$R\" nosuch > out");
  EXPECT_EQ(read_file(dir / "out"), screen{}.title() + unable("nosuch.ps", no_such));
  run_shell_in(dir, "\"$R\" nosuch > log 2>&1");
  EXPECT_EQ(read_file(dir / "log"), screen{}.title() + unable("nosuch.ps", no_such));
}

// Off a terminal a file shows its first and its last progress row only,
// however many records it has; its other text is as on a terminal.
TEST(ConversionRun, AConsoleInAFileHoldsTheFirstAndLastProgressRows) {
  const screen s;
  temp_dir dir;
  write_file(dir / "big.ps", lines_of(1000));
  struct row {
    std::vector<std::string> args;
    const char* output;
  };
  const row rows[] = {
      {{"big"}, "big.out"},
      {{"--encode", "ascii85", "big", "enc"}, "enc.out"},
      {{"--each", "big"}, "big.out"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.args[0]);
    const run_result piped = run_ruvek(dir.path, r.args);
    const run_result terminal = run_ruvek_on_terminal(dir.path, r.args);
    ASSERT_EQ(piped.status, 0);
    ASSERT_EQ(terminal.status, 0);
    EXPECT_EQ(count_of(piped.console, " Input line: "), 2u) << piped.console;
    EXPECT_GT(count_of(terminal.console, " Input line: "), 2u);
    EXPECT_NE(piped.console.find(s.row(0, 0, 0)), std::string::npos);
    // What the terminal shows, but the rows between.
    std::string thinned = terminal.console;
    const std::size_t first = thinned.find(s.row(0, 0, 0)) + s.row(0, 0, 0).size();
    const std::size_t last = thinned.rfind("\r" + s.bar() + " Input line: ");
    std::string between = thinned.substr(first, last - first);
    std::string kept;  // the reading notices stay
    for (std::size_t at = 0; at < between.size();) {
      const std::size_t row_at = between.find("\r" + s.bar() + " Input line: ", at);
      if (row_at == std::string::npos) {
        kept += between.substr(at);
        break;
      }
      kept += between.substr(at, row_at - at);
      at = between.find("\r", row_at + 1) + 1;
    }
    thinned = thinned.substr(0, first) + kept + thinned.substr(last);
    EXPECT_EQ(piped.console, thinned);
  }
}

// An output named by an existing folder goes in it under the input's name;
// one named by a device or a FIFO is written as named, with no extension
// added and nothing renamed over it.
TEST(ConversionRun, AnOutputThatNamesAFolderADeviceOrAFifo) {
  struct row {
    std::vector<std::string> args;
    std::string written;  // the file that holds the records, "" for none
  };
  const row rows[] = {
      {{"chart.ps", "out"}, "out/chart.out"},
      {{"chart.ps", "out/"}, "out/chart.out"},
      {{"sub/chart", "out"}, "out/chart.out"},
      {{"chart.ps", "."}, "chart.out"},
      {{"chart.ps", "/dev/null"}, ""},
      {{"chart.ps", "link"}, ""},  // a link to /dev/null
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.args[1]);
    temp_dir dir;
    write_file(dir / "chart.ps", "1 2 add\n");
    std::filesystem::create_directories(dir / "sub");
    write_file(dir / "sub/chart.ps", "1 2 add\n");
    std::filesystem::create_directories(dir / "out");
    ASSERT_EQ(symlink("/dev/null", (dir / "link").c_str()), 0);
    const run_result got = run_ruvek(dir.path, r.args);
    EXPECT_EQ(got.status, 0) << got.console;
    if (!r.written.empty()) {
      EXPECT_EQ(read_file(dir / r.written), "1 2 add\r\n\r\n");
    }
    for (const char* never : {"out.out", "out/.out", "link.out", "..out"})
      EXPECT_FALSE(exists(dir / never)) << never;
    struct stat st;
    ASSERT_EQ(lstat((dir / "link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
  EXPECT_FALSE(exists("/dev/null.out"));
  // A FIFO: its reader gets the records, and no file is made beside it.
  temp_dir dir;
  write_file(dir / "chart.ps", "1 2 add\n");
  const command_result got =
      run_shell_in(dir, "mkfifo pipe && { cat pipe > got & } && \"$R\" chart.ps pipe > /dev/null; "
                        "s=$?; wait; exit $s");
  EXPECT_EQ(got.status, 0) << got.output;
  EXPECT_EQ(read_file(dir / "got"), "1 2 add\r\n\r\n");
  EXPECT_FALSE(exists(dir / "pipe.out"));
  struct stat st;
  ASSERT_EQ(lstat((dir / "pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
