/*
 * Follows the words of a command line to open files, in two stages. The first and last tests stop
 * at read_command_line: read_words builds an argv and the answer is compared as data. The tests
 * between them go on through parse_run and compare its result, console text, names and streams
 * with what lies in a scratch directory. The rows of such a test share that directory, so a row
 * has to leave it fit for the next: it closes its run, and either removes its output or shows that
 * the list of names has not changed.
 */
#include "files/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/dir_file.h"
#include "help/help_texts.h"
#include "support/console_capture.h"
#include "support/run_files.h"
#include "support/scratch_dir.h"

namespace {

// Starts with '%', the byte read back to show that an input stands at its beginning, and is
// compared in full to show that a refused run left the file alone.
const char plain[] = "%!PS-Adobe-2.0\r\nshowpage\r\n";
// The complete console text, bell and blank line included, because the tests compare for equality.
const char refused[] = "\a\nCannot allow infile = outfile\n\n";

}  // namespace

namespace {

// Takes the words by value, since argv points into these strings. The program name has to go in
// before the pointers are collected: an insert can move the strings and leave earlier pointers
// dangling. The closing null is in argv but not in the count, as for main.
command_line read_words(std::vector<std::string> words) {
  words.insert(words.begin(), "ruvek");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return read_command_line(static_cast<int>(words.size()), argv.data());
}

}  // namespace

TEST(CommandLine, WhatWasAsked) {
  struct row {
    std::vector<std::string> words;
    int asked;
    std::vector<std::string> names;
    // 79 is the width when none is given, and also what stays after a refused one, as in the row
    // with --width 1.
    int keep_comments, length, to_stdout;
  };
  using v = std::vector<std::string>;
  // The order of words matters for some answers: --version before --bad gives the version, while
  // --bad before --help gives the error. The number of names is judged later, so four names
  // followed by --help still get the help.
  const row rows[] = {
      {{}, asked_usage, {}, 0, 79, 0},
      {{"--keep-comments"}, asked_usage, {}, 1, 79, 0},
      {{"?"}, asked_help_viewer, {"?"}, 0, 79, 0},
      {{"??"}, asked_help_file, {"??"}, 0, 79, 0},
      {{"--width", "60", "?"}, asked_help_viewer, {"?"}, 0, 60, 0},
      {{"?", "x"}, asked_convert, {"?", "x"}, 0, 79, 0},
      {{"stuff"}, asked_convert, {"stuff"}, 0, 79, 0},
      // Options stand anywhere before "--".
      {{"stuff", "--keep-comments", "out"}, asked_convert, {"stuff", "out"}, 1, 79, 0},
      {{"stuff", "--width=40"}, asked_convert, {"stuff"}, 0, 40, 0},
      {{"--", "--keep-comments"}, asked_convert, {"--keep-comments"}, 0, 79, 0},
      {{"./--odd", "-o", "-keep-comments"}, asked_error, v{"./--odd"}, 0, 79, 0},
      {{"--", "-h"}, asked_convert, {"-h"}, 0, 79, 0},
      {{"stuff", "-h"}, asked_help, {"stuff"}, 0, 79, 0},
      {{"--version", "--bad"}, asked_version, {}, 0, 79, 0},
      {{"--bad", "--help"}, asked_error, {}, 0, 79, 0},
      // Where the records go decides where the console goes.
      {{"-"}, asked_convert, {"-"}, 0, 79, 1},
      {{"-", "-"}, asked_convert, {"-", "-"}, 0, 79, 1},
      {{"stuff", "-"}, asked_convert, {"stuff", "-"}, 0, 79, 1},
      {{"-", "out"}, asked_convert, {"-", "out"}, 0, 79, 0},
      {{"./-"}, asked_convert, {"./-"}, 0, 79, 0},
      {{"--width", "1", "-"}, asked_error, {"-"}, 0, 79, 1},
      // Short forms of the options; any other word of a dash is refused,
      // and names one after "--" or as "./-o".
      {{"-k", "-w", "60", "stuff"}, asked_convert, {"stuff"}, 1, 60, 0},
      {{"-w40", "-q", "stuff"}, asked_convert, {"stuff"}, 0, 40, 0},
      {{"-wide", "-kq"}, asked_error, {}, 0, 79, 0},
      {{"stuff", "-o"}, asked_error, {"stuff"}, 0, 79, 0},
      {{"stuff", "--", "-o"}, asked_convert, {"stuff", "-o"}, 0, 79, 0},
      {{"stuff", "./-o"}, asked_convert, {"stuff", "./-o"}, 0, 79, 0},
      // Three names are the most a run takes (a directory file's), two
      // after "-"; the first word past them is refused.
      {{"a", "b", "c"}, asked_convert, {"a", "b", "c"}, 0, 79, 0},
      {{"a", "b", "c", "d", "e"}, asked_error, {"a", "b", "c", "d", "e"}, 0, 79, 0},
      {{"-", "b", "c"}, asked_error, {"-", "b", "c"}, 0, 79, 0},
      {{"a", "--", "b", "c", "-k"}, asked_error, {"a", "b", "c", "-k"}, 0, 79, 0},
      // A help request is answered however many names there are.
      {{"a", "b", "c", "d", "--help"}, asked_help, {"a", "b", "c", "d"}, 0, 79, 0},
  };
  for (const row& r : rows) {
    std::string what;
    for (const std::string& w : r.words) what += w + " ";
    // In place before the words are read, to show that reading prints nothing; the words of a
    // refusal are handed back in refused.
    console_capture console;
    command_line line = read_words(r.words);
    EXPECT_EQ(console.text(), "") << what;
    EXPECT_EQ(line.asked, r.asked) << what;
    EXPECT_EQ(line.names, r.names) << what;
    EXPECT_EQ(line.options.keep_comments, r.keep_comments) << what;
    EXPECT_EQ(line.options.record_length, r.length) << what;
    // Follows the last name: "stuff -" gives 1 and "- out" gives 0. It is set for a refused line
    // too, as with --width 1 and "-".
    EXPECT_EQ(line.records_to_stdout, r.to_stdout) << what;
  }
  EXPECT_EQ(read_words({"x", "--width", "abc"}).refused,
            "Record width must be a number from 2 to 255: --width abc");
  // All five names are kept in names, but the message gives the first one over the limit, not the
  // last.
  EXPECT_EQ(read_words({"a", "b", "c", "d", "e"}).refused, "Too many names: d");
  EXPECT_EQ(read_words({"-", "b", "c"}).refused, "Too many names: c");
  // An option read before the refused word keeps its effect, so quiet is 1 although -d is refused.
  EXPECT_EQ(read_words({"-q", "a", "b", "c", "-d"}).options.quiet, 1);
}

TEST(CommandLine, SingleFileNames) {
  struct row {
    std::vector<std::string> args;
    // An extension includes its dot and may be empty, so base and extension joined are the name
    // that is opened: "x.y" and ".z" give x.y.z.
    std::string in_base, in_ext, out_base, out_ext;
  };
  // A second name whose last component starts with a dot replaces the extension: ".foo" keeps the
  // input's base, while "sub/.foo" has the base "sub/". Any other second name gives the base, and
  // .out is added when it has no extension of its own.
  const row rows[] = {
      {{"stuff"}, "stuff", ".ps", "stuff", ".out"},
      {{"stuff.eps"}, "stuff", ".eps", "stuff", ".out"},
      {{"stuff", ".foo"}, "stuff", ".ps", "stuff", ".foo"},
      {{"stuff", "out"}, "stuff", ".ps", "out", ".out"},
      {{"stuff", "out.x"}, "stuff", ".ps", "out", ".x"},
      // The extension is what follows the last dot.
      {{"x.y.z"}, "x.y", ".z", "x.y", ".out"},
      {{"my.chart.ps"}, "my.chart", ".ps", "my.chart", ".out"},
      {{"stuff", "out.x.y"}, "stuff", ".ps", "out.x", ".y"},
      // A name with no extension is read as written when its .ps form is
      // missing, and only then.
      {{"README-ps"}, "README-ps", "", "README-ps", ".out"},
      {{"both"}, "both", ".ps", "both", ".out"},
      {{"Stuff.PS", "OUT.Q"}, "Stuff", ".PS", "OUT", ".Q"},
      {{"?", "x"}, "?", ".ps", "x", ".out"},
      // Names in other directories split at their last component.
      {{"./stuff.ps"}, "./stuff", ".ps", "./stuff", ".out"},
      {{"sub/../v1.2/chart"}, "sub/../v1.2/chart", ".ps", "sub/../v1.2/chart",
       ".out"},
      {{"v1.2/chart", "v1.2/x"}, "v1.2/chart", ".ps", "v1.2/x", ".out"},
      {{"stuff", "sub/.foo"}, "stuff", ".ps", "sub/", ".foo"},
      {{"stuff", "sub/../o.1"}, "stuff", ".ps", "sub/../o", ".1"},
  };
  scratch_dir dir;
  // Needed even though nothing is put in it: a path through sub/.. resolves only while sub exists.
  mkdir("sub", 0777);
  mkdir("v1.2", 0777);
  // both.ps stands beside both to show that the .ps form wins, and README-ps has no .ps form, so
  // the plain name is read.
  for (const char* name :
       {"stuff.ps", "stuff.eps", "x.y.z", "Stuff.PS", "?.ps", "v1.2/chart.ps",
        "my.chart.ps", "README-ps", "both.ps", "both"})
    write_file(name, plain);
  for (const row& r : rows) {
    const std::string what = r.args[0] + (r.args.size() > 1 ? " " + r.args[1] : "");
    const std::string out_name = r.out_base + r.out_ext;
    // Gives the run an older output to leave alone; without it an early truncation would go
    // unnoticed.
    write_file(out_name, "old");
    parsed_run run = parse_run(r.args);
    // Asserted rather than expected, because the reads and writes below need both streams open.
    ASSERT_EQ(run.result, 1) << what << run.console;
    EXPECT_EQ(run.console, "") << what;
    EXPECT_EQ(run.dir_mode, 0) << what;
    EXPECT_EQ(run.names.in_base, r.in_base) << what;
    EXPECT_EQ(run.names.in_ext, r.in_ext) << what;
    EXPECT_EQ(run.names.out_base, r.out_base) << what;
    EXPECT_EQ(run.names.out_ext, r.out_ext) << what;
    EXPECT_EQ(run.input.name, r.in_base + r.in_ext) << what;
    EXPECT_EQ(run.output.name, out_name) << what;
    // The input is back at its start; the output is open, and the old file
    // stays as it was until the new one is complete.
    EXPECT_EQ(std::getc(run.input.stream), '%') << what;
    EXPECT_EQ(read_file(out_name), "old") << what;
    EXPECT_NE(std::fputc('x', run.output.stream), EOF) << what;
    // The order counts: before this call the output's name still shows "old", after it the "x"
    // just written.
    close_run(run);
    EXPECT_EQ(read_file(out_name), "x") << what;
    std::remove(out_name.c_str());
  }
}

TEST(CommandLine, AnOutputThatIsTheInputIsRefusedUntouched) {
  // The output name is completed before it is compared, so "stuff" with ".ps" means stuff.ps into
  // itself, and "stuff.out" alone meets its own default output. In the later rows the two names
  // differ as text and only the file behind them is the same.
  const std::vector<std::vector<std::string>> rows = {
      {"stuff.ps", "stuff.ps"},
      {"stuff", ".ps"},
      {"stuff.out"},
      // The same file under another spelling or through a link.
      {"stuff.ps", "./stuff.ps"},
      {"./stuff", "stuff.ps"},
      {"stuff", "sub/../stuff.ps"},
      {"stuff", "link"},
      {"link.out", "stuff.ps"},
      {"stuff", "hard"},
  };
  scratch_dir dir;
  mkdir("sub", 0777);
  write_file("stuff.ps", plain);
  write_file("stuff.out", "%!PS out\r\n");
  ASSERT_EQ(symlink("stuff.ps", "link.out"), 0);
  // A hard link has no target to follow, so this row is caught only by comparing the files
  // themselves. The call needs stuff.ps to exist already.
  ASSERT_EQ(link("stuff.ps", "hard.out"), 0);
  // Taken once the directory is complete; a refused run must leave no new file in it, not even a
  // temporary one.
  const std::vector<std::string> names = dir.names();
  for (const auto& args : rows) {
    parsed_run run = parse_run(args);
    EXPECT_EQ(run.result, 0) << args[0];
    EXPECT_EQ(run.console, refused) << args[0];
    EXPECT_EQ(run.input.stream, nullptr) << args[0];  // closed
    EXPECT_EQ(run.output.stream, nullptr) << args[0];
    EXPECT_EQ(read_file("stuff.ps"), plain) << args[0];
    EXPECT_EQ(read_file("stuff.out"), "%!PS out\r\n") << args[0];
    EXPECT_EQ(dir.names(), names) << args[0];
    close_run(run);
  }
}

TEST(CommandLine, FailuresToOpenOrRead) {
  struct row {
    std::vector<std::string> args;
    std::string message;
    // True where the input was opened before the output failed: the stream is then still open when
    // parse_run returns. A refusal of infile = outfile, in contrast, leaves both streams null.
    bool input_open;
  };
  // The messages give the completed name, so "missing" is reported as missing.ps.
  const row rows[] = {
      {{"missing"}, "\a\n* * * openfile: Unable to open missing.ps: No such file or directory * * * \n\n",
       false},
      {{"adir", "x"}, "\a\n* * * openfile: Unable to open adir.ps: Is a directory * * * \n\n",
       false},
      {{"empty"}, "\a\nInput file empty.ps is empty!\n\n", false},
      {{"blank.ps", "x"}, "\a\nInput file blank.ps is empty!\n\n", false},
      {{"stuff", "nodir/out"},
       "\a\n* * * openfile: Unable to open nodir/out.out: No such file or directory * * * \n\n", true},
      // A folder is not read as written: its .ps name is the one missing.
      {{"folder"},
       "\a\n* * * openfile: Unable to open folder.ps: No such file or directory * * * \n\n",
       false},
  };
  scratch_dir dir;
  mkdir("adir.ps", 0777);
  mkdir("folder", 0777);
  write_file("empty.ps", "");
  // Six bytes, but nothing other than white space and line ends, which counts as empty just as the
  // file of no bytes does.
  write_file("blank.ps", " \r\n\t\r\n");
  write_file("stuff.ps", plain);
  // Shows after each row that a failed run made no output, such as an x.out for the rows that name
  // x.
  const std::vector<std::string> names = dir.names();
  for (const row& r : rows) {
    parsed_run run = parse_run(r.args);
    EXPECT_EQ(run.result, 0) << r.args[0];
    EXPECT_EQ(run.console, r.message) << r.args[0];
    EXPECT_EQ(run.input.stream != nullptr, r.input_open) << r.args[0];
    EXPECT_EQ(run.output.stream, nullptr) << r.args[0];
    close_run(run);
    EXPECT_EQ(dir.names(), names) << r.args[0];
  }
}

// What makes a directory file is its first line, DIRECTORY, and not its name. The same number of
// names is therefore refused for stuff and accepted for list.dat.
TEST(CommandLine, AThirdNameIsTakenOnlyByADirectoryFile) {
  scratch_dir dir;
  write_file("stuff.ps", plain);
  write_file("list.dat", "DIRECTORY\r\nstuff\r\n");
  const std::vector<std::string> names = dir.names();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"stuff", "out", "extra"},
        std::vector<std::string>{"stuff", ".eps", ".foo"}}) {
    parsed_run run = parse_run(args);
    EXPECT_EQ(run.result, run_files_too_many) << args[1];
    EXPECT_EQ(run.console, "") << args[1];  // the run reports it
    EXPECT_EQ(run.input.stream, nullptr) << args[1];
    EXPECT_EQ(run.output.stream, nullptr) << args[1];
    EXPECT_EQ(dir.names(), names) << args[1];
    close_run(run);
  }
  // With two extensions the first is for the inputs and the second for the outputs, so the entry
  // stuff is read from stuff.ps and goes to stuff.foo.
  parsed_run run = parse_run({"list.dat", ".ps", ".foo"});
  EXPECT_EQ(run.result, run_files_open) << run.console;
  EXPECT_EQ(run.output.name, "stuff.foo");
  close_run(run);
}

TEST(CommandLine, DirectoryRunExtensions) {
  struct row {
    std::vector<std::string> args;
    // input and output are the files of the list's first entry; the two run extensions are those
    // the run holds for its entries.
    std::string input, output, run_in_ext, run_out_ext;
  };
  // One extension after the list is the output's; two are the input's and then the output's. A
  // word that is not an extension is passed over: ".foo" and "x" leave .foo for the output, but
  // "x" and ".eps" leave both defaults. "./x" starts with a dot and is still a path, so it changes
  // nothing.
  const row rows[] = {
      {{"list.dat"}, "chart.ps", "chart.out", ".ps", ".out"},
      {{"list.dat", "out"}, "chart.ps", "chart.out", ".ps", ".out"},
      {{"list.dat", ".foo"}, "chart.ps", "chart.foo", ".ps", ".foo"},
      {{"list.dat", ".eps", ".foo"}, "chart.eps", "chart.foo", ".eps", ".foo"},
      {{"list.dat", ".foo", "x"}, "chart.ps", "chart.foo", ".ps", ".foo"},
      {{"list.dat", "x", ".eps"}, "chart.ps", "chart.out", ".ps", ".out"},
      {{"list.dat", "./x"}, "chart.ps", "chart.out", ".ps", ".out"},
      {{"list.dat", ".EPS", ".FOO"}, "chart.EPS", "chart.FOO", ".EPS", ".FOO"},
      // The first file is named with the default extension either way.
      {{"list", ".foo"}, "chart.ps", "chart.foo", ".ps", ".foo"},
  };
  scratch_dir dir;
  // The entry Chart.x is opened as chart.ps: its letters become small, and its own extension gives
  // way to the run's. Extensions from the command line keep their case, as .EPS shows. No file
  // flow exists, so opening the run must not look beyond the first entry.
  const std::string list = "DIRECTORY\r\nChart.x\r\nflow\r\n";
  write_file("list.dat", list);
  // The same list under the default extension, for the row that names it as "list".
  write_file("list.ps", list);
  for (const char* name : {"chart.ps", "chart.eps", "chart.EPS"})
    write_file(name, plain);
  for (const row& r : rows) {
    const std::string what = r.args.size() > 1 ? r.args[1] : r.args[0];
    parsed_run run = parse_run(r.args);
    ASSERT_EQ(run.result, 1) << what << run.console;
    EXPECT_EQ(run.console, "") << what;
    EXPECT_EQ(run.dir_mode, 1) << what;
    EXPECT_EQ(run.directory.name, r.args[0].find('.') == std::string::npos
                                      ? r.args[0] + ".ps"
                                      : r.args[0]);
    EXPECT_EQ(run.input.name, r.input) << what;
    EXPECT_EQ(run.output.name, r.output) << what;
    EXPECT_EQ(run.names.default_in_ext, r.run_in_ext) << what;
    EXPECT_EQ(run.names.out_ext, r.run_out_ext) << what;
    EXPECT_EQ(run.names.in_base, "chart") << what;
    EXPECT_EQ(std::getc(run.input.stream), '%') << what;
    EXPECT_EQ(read_file(r.output), "") << what;
    // The list goes on after the first entry's line.
    ASSERT_NE(run.directory.stream, run.input.stream);
    list_entry next;
    // The extension .z is used nowhere else here, so flow.z shows that the entry takes the one
    // passed in this call.
    EXPECT_TRUE(read_list_entry(run.names.list, ".z", next));
    EXPECT_EQ(next.name, "flow.z") << what;
    close_run(run);
    // Several rows share chart.out or chart.foo, so each output is removed for the next row to
    // start without it.
    std::remove(r.output.c_str());
  }
}

TEST(CommandLine, DirectoryRunFirstOutputOverItsInputOrTheListIsRefused) {
  // A directory run has two files to protect, the entry's input and the list itself. In the last
  // row self.eps is a different file from self.dat, and the output is refused only because it is
  // the list being read.
  const std::vector<std::vector<std::string>> rows = {
      {"list.dat", ".ps", ".ps"},   // chart.ps into chart.ps
      {"list.dat", ".ps", ".lnk"},  // chart.lnk links to chart.ps
      {"self.dat", ".eps", ".dat"}, // self.eps into self.dat, the list
  };
  scratch_dir dir;
  // The header is in small letters here and in capitals in the tests above; both make a directory
  // file.
  write_file("list.dat", "directory\r\nchart\r\n");
  write_file("self.dat", "directory\r\nself\r\n");
  write_file("chart.ps", plain);
  write_file("self.eps", plain);
  ASSERT_EQ(symlink("chart.ps", "chart.lnk"), 0);
  const std::vector<std::string> names = dir.names();
  for (const auto& args : rows) {
    parsed_run run = parse_run(args);
    EXPECT_EQ(run.result, 0) << args[0] << args[2];
    EXPECT_EQ(run.console, refused) << args[0] << args[2];
    EXPECT_EQ(run.input.stream, nullptr);
    // The list is closed along with the input, so a refusal leaves none of the three streams open.
    EXPECT_EQ(run.directory.stream, nullptr);
    EXPECT_EQ(run.output.stream, nullptr);
    EXPECT_EQ(dir.names(), names);
    EXPECT_EQ(read_file("chart.ps"), plain);
    EXPECT_EQ(read_file("self.dat"), "directory\r\nself\r\n");
    close_run(run);
  }
}

TEST(CommandLine, EncodeAndDecodeGoWithTheRightNamesAndWidths) {
  struct row {
    std::vector<std::string> words;
    int asked;
    // Empty unless asked is asked_error. --decode with --help has no names and still leaves it
    // empty, because the help request is answered first.
    std::string refused;
    int to_stdout;
  };
  const std::string two_names =
      "--decode takes two names: the encoded file and the output (- for standard output)";
  const std::string with_each =
      "--decode cannot be given with --each or --jobs: it takes one encoded "
      "file and its output";
  // The width is checked against the encoding whichever comes first: 13 after --encode and 2
  // before it are both refused, while 14 passes. For --decode, a clash with --each or --jobs is
  // reported ahead of a wrong number of names, as the row with a, b and c shows, and -j1 clashes
  // although it asks for one job.
  const row rows[] = {
      {{"--encode", "flate", "in", "out"}, asked_convert, "", 0},
      {{"in", "--encode=ascii85", "-"}, asked_convert, "", 1},
      {{"--encode", "ascii85", "--width", "14", "in"}, asked_convert, "", 0},
      {{"--encode", "ascii85", "--width", "13", "in"}, asked_error,
       "Record width must be at least 14 with --encode: 13", 0},
      {{"--width=2", "--encode", "flate", "-"}, asked_error,
       "Record width must be at least 14 with --encode: 2", 1},
      {{"--encode", "zip", "in"}, asked_error, "Encoding must be auto, none, ascii85 or flate: --encode zip", 0},
      {{"--decode", "in", "out"}, asked_convert, "", 0},
      {{"--decode", "in", "-"}, asked_convert, "", 1},
      {{"--decode", "-", "-"}, asked_convert, "", 1},
      {{"--decode", "in"}, asked_error, two_names, 0},
      {{"--decode"}, asked_error, two_names, 0},
      {{"--decode", "a", "b", "c"}, asked_error, two_names, 0},
      {{"--decode", "--encode", "ascii85", "a", "b"}, asked_error,
       "--encode and --decode cannot be given together", 0},
      {{"--decode", "--help"}, asked_help, "", 0},
      // The default, and none, never encode every file: any width goes,
      // and so does --decode.
      {{"--width", "2", "in"}, asked_convert, "", 0},
      {{"--encode", "auto", "--width", "13", "in"}, asked_convert, "", 0},
      {{"--encode=none", "--width=2", "in"}, asked_convert, "", 0},
      {{"--decode", "--encode", "auto", "a", "b"}, asked_convert, "", 0},
      // One encoded file and its output: never a run over several names.
      {{"--decode", "--each", "a.enc", "b.enc"}, asked_error, with_each, 0},
      {{"--each", "--decode", "b.enc", "a.enc"}, asked_error, with_each, 0},
      {{"--decode", "--jobs", "2", "a", "b"}, asked_error, with_each, 0},
      {{"--decode", "-j1", "a", "b"}, asked_error, with_each, 0},
      {{"--decode", "--each", "a", "b", "c"}, asked_error, with_each, 0},
  };
  for (const row& r : rows) {
    std::string what;
    for (const std::string& w : r.words) what += w + " ";
    console_capture console;
    const command_line line = read_words(r.words);
    EXPECT_EQ(console.text(), "") << what;
    EXPECT_EQ(line.asked, r.asked) << what;
    EXPECT_EQ(line.refused, r.refused) << what;
    // With --decode it is the second name that counts, since that is the output: "in -" gives 1
    // and "in out" gives 0.
    EXPECT_EQ(line.records_to_stdout, r.to_stdout) << what;
  }
}
