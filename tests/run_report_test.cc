/*
 * Checks what a quiet run reports: short lines starting with "ruvek:" on standard error in place
 * of the framed console text. The first test calls the report functions in process, with the quiet
 * lines sent to memory. The others start the built program through run_in in a temporary directory
 * and compare its exit status, both output streams and the files left behind. Where a loud run is
 * made as well, it serves as the reference for the quiet one.
 */
#include "support/run_report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "help/help_texts.h"
#include "support/console_capture.h"
#include "support/run_binary.h"
#include "support/run_command.h"

namespace fs = std::filesystem;

namespace {

// The quiet lines written while a quiet run's reports go to memory.
class quiet_capture {
 public:
  quiet_capture() : stream_(open_memstream(&data_, &size_)) {
    set_quiet_reports(stream_);
  }
  // The reports are detached before the stream is closed, so that no later report writes to a
  // closed stream. The buffer is freed last: fclose may still flush into it, and open_memstream
  // leaves freeing it to the caller.
  ~quiet_capture() {
    set_quiet_reports(nullptr);
    std::fclose(stream_);
    std::free(data_);
  }
  // Not copyable: the stream holds the addresses of this object's data_ and size_, and a copy
  // would close and free them a second time.
  quiet_capture(const quiet_capture&) = delete;
  quiet_capture& operator=(const quiet_capture&) = delete;
  std::string text() {
    // data_ and size_ are only brought up to date by a flush or a close.
    std::fflush(stream_);
    return std::string(data_, size_);
  }

 private:
  // Members are initialised in the order they are declared, so data_ and size_ must stay above
  // stream_; otherwise their initialisers would run after open_memstream had been given their
  // addresses.
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;
};

}  // namespace

TEST(RunReport, FramedOnTheConsoleUnlessTheRunIsQuiet) {
  {
    // With no quiet stream set, report_quiet_line returns 0 and shows nothing, and the framed
    // texts go to the console. A problem is preceded by the bell; a warning is not.
    console_capture console;
    EXPECT_FALSE(quiet_run());
    EXPECT_EQ(report_quiet_line("x.ps", 3, "text"), 0);
    report_problem("x.ps", 3, "text", "\nFramed x.ps!\n");
    report_warning("x.ps", "text", "Warning: framed\n");
    EXPECT_EQ(console.text(), "\a\nFramed x.ps!\nWarning: framed\n");
  }
  // The console is captured here too, to show that the framed texts are dropped and not merely
  // doubled.
  console_capture console;
  quiet_capture quiet;
  EXPECT_TRUE(quiet_run());
  EXPECT_EQ(report_quiet_line("a.ps", no_line, "is empty"), 1);
  report_problem("b.ps", 3, "cannot be cut", "\nFramed!\n");
  report_problem("", no_line, "not enough memory", "\nFramed!\n");
  report_warning("c.ps", "holds binary bytes", "Warning: framed\n");
  report_problem("line 0.ps", 0, "zero", "");
  // A name's control characters are shown visibly, as on the console.
  report_problem("e\x1b[2J.ps", no_line, "is empty", "");
  EXPECT_EQ(quiet.text(),
            "ruvek: a.ps: is empty\n"
            "ruvek: b.ps: line 3: cannot be cut\n"
            "ruvek: not enough memory\n"
            "ruvek: c.ps: warning: holds binary bytes\n"
            "ruvek: line 0.ps: line 0: zero\n"
            "ruvek: e^[[2J.ps: is empty\n");
  EXPECT_EQ(console.text(), "");
}

namespace {

struct ended {
  int status = -1;
  std::string out, err;
  std::map<std::string, std::string> files;  // every file left, by name
};

// Runs the built ruvek in dir with args, standard input from stdin_path
// (default /dev/null), and collects what it left.
ended run_in(const std::string& dir, const std::vector<std::string>& args,
             const std::string& stdin_path = "") {
  // Outside dir, whose files are the run's.
  const std::string out_path = temp_path("stdout");
  std::vector<std::string> argv{"sh", "-c",
                                "cd \"$1\" && shift && LC_ALL=C TERM=dumb exec \"$@\"",
                                "sh", dir, RUVEK_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  const command_result r = run_command(argv, 60, stdin_path, out_path);
  ended e;
  e.status = r.status;
  // Standard output went to out_path, so the output collected here is standard error.
  e.err = r.output;
  e.out = read_file(out_path);
  std::remove(out_path.c_str());
  // Names are taken relative to dir, so runs in different directories can be compared. Folders are
  // left out, and so is a link to a device such as /dev/full, since is_regular_file follows links.
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      e.files[fs::relative(entry.path(), dir).string()] = read_file(entry.path());
  return e;
}

// One row of the loud and quiet comparison. A fixture name may hold a folder, as in sub.ps/x, and
// status and err are expected of both runs.
struct quiet_case {
  const char* what;
  std::map<std::string, std::string> fixture;  // file name -> bytes
  std::vector<std::string> args;
  int status;
  std::string err;  // standard error of the quiet run, whole
};

// 85 characters without a blank: longer than both record widths used below, 79 and 30, with no
// place to cut.
const std::string solid(85, '#');

}  // namespace

// The same run with and without -q: the same status and the same files;
// quiet, nothing on standard output and only its quiet lines on standard
// error; without -q, its console in a file, the same lines on standard
// error.
TEST(RunReport, AQuietRunShowsOnlyItsProblemsOneQuietLineEach) {
  const std::string chart = "%!PS\r\n/a 1 def\r\nshowpage\r\n";
  // Each line adds 53 bytes, so the loop ends after 2265 lines, at 120045 bytes.
  std::string big;
  while (big.size() < 120000) big += "a b c d e f g h i j k l m n o p q r s t u v w x y z\r\n";
  const quiet_case cases[] = {
      {"a converted file", {{"stuff.ps", chart}}, {"stuff"}, 0, ""},
      {"a file long enough for Done", {{"big.ps", big}}, {"big"}, 0, ""},
      {"a complete directory run",
       {{"list.dat", "DIRECTORY\r\nalpha\r\nbeta\r\n"}, {"alpha.ps", chart}, {"beta.ps", chart}},
       {"list.dat"}, 0, ""},
      {"a missing input", {}, {"nothere"}, 1,
       "ruvek: nothere.ps: Unable to open: No such file or directory\n"},
      {"a folder as input", {{"sub.ps/x", ""}}, {"sub"}, 1,
       "ruvek: sub.ps: Unable to open: Is a directory\n"},
      {"an empty input", {{"empty.ps", ""}}, {"empty"}, 1, "ruvek: empty.ps: is empty\n"},
      {"an input of comments only", {{"notes.ps", "%!PS-Adobe-3.0\r\n"}}, {"notes"}, 0, ""},
      {"text that cannot be broken", {{"wide.ps", "ok\r\n\r\n" + solid + "\r\n"}}, {"wide"}, 1,
       "ruvek: wide.ps: line 3: cannot be cut into records of at most 79 characters\n"},
      {"a narrower width", {{"wide.ps", solid + "\r\n"}}, {"-w", "30", "wide"}, 1,
       "ruvek: wide.ps: line 1: cannot be cut into records of at most 30 characters\n"},
      {"binary bytes", {{"doc.ps", "abc \x01 def ghi\n"}}, {"--encode", "none", "doc"}, 0,
       "ruvek: doc.ps: warning: holds binary bytes; its output will not draw the same. "
       "--encode ascii85 carries it whole\n"},
      {"binary bytes carried whole", {{"doc.ps", "abc \x01 def ghi\n"}}, {"doc"}, 0,
       "ruvek: doc.ps: note: holds binary bytes: carried whole as ASCII85 data\n"},
      {"binary bytes that cannot be cut", {{"doc.ps", std::string(90, '\x01') + "\n"}},
       {"doc"}, 0,
       "ruvek: doc.ps: note: holds binary data that cannot be cut into records: carried "
       "whole as ASCII85 data\n"},
      {"an output that is its input", {{"stuff.ps", chart}}, {"stuff", "stuff.ps"}, 1,
       "ruvek: stuff.ps: cannot allow infile = outfile\n"},
      {"a directory run with a missing entry",
       {{"list.dat", "DIRECTORY\r\nalpha\r\nmissing\r\nbeta\r\n"},
        {"alpha.ps", chart},
        {"beta.ps", chart}},
       {"list.dat"}, 1,
       "ruvek: missing.ps: Unable to open: No such file or directory\n"
       "ruvek: 1 listed file was not converted: beta.ps\n"},
  };
  for (const quiet_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir root;
    // Each run gets its own copy of the fixture under the same names, so neither sees the other's
    // output.
    for (const std::string side : {"loud", "quiet"}) {
      // Made even for an empty fixture, because run_in changes into it.
      fs::create_directories(root / side);
      for (const auto& [name, bytes] : c.fixture) {
        const std::string path = root / (side + "/" + name);
        // For sub.ps/x this makes sub.ps a folder, which is what that case needs as its input.
        fs::create_directories(fs::path(path).parent_path());
        write_file(path, bytes);
      }
    }
    std::vector<std::string> quiet_args{"-q"};
    quiet_args.insert(quiet_args.end(), c.args.begin(), c.args.end());
    const ended loud = run_in(root / "loud", c.args);
    const ended quiet = run_in(root / "quiet", quiet_args);
    EXPECT_EQ(loud.status, c.status);
    EXPECT_EQ(quiet.status, c.status);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, c.err);
    // Compares names and bytes, the inputs included, so a changed input would show as well as a
    // differing output.
    EXPECT_EQ(quiet.files, loud.files);
    EXPECT_NE(loud.out, "");  // the console that the quiet run leaves out
    // A console in a file hides nothing: the same lines on standard error.
    EXPECT_EQ(loud.err, c.err);
  }
}

// Wrong options and surplus names end with status 2, a missing input name with 1, and a request
// for help with 0.
TEST(RunReport, QuietUsageErrorsAndRequests) {
  struct row {
    std::vector<std::string> args;
    int status;
    std::string err;
    std::string out = "";
  };
  const std::string usage = std::string(usage_text).substr(2);  // no leading LFs
  const row rows[] = {
      {{"-q"}, 1, "ruvek: no input file named\n" + usage},
      {{"-q", "--bad", "stuff"}, 2, "ruvek: Unknown option --bad\n" + usage},
      {{"--quiet", "a", "b", "c", "d"}, 2, "ruvek: Too many names: d\n" + usage},
      {{"-q", "stuff", "out", "extra"}, 2, "ruvek: Too many names: extra\n" + usage},
      {{"-q", "-w", "1", "stuff"}, 2,
       "ruvek: Record width must be a number from 2 to 255: -w 1\n" + usage},
      {{"-q", "??"}, 0, ""},
      // The help asked for is shown all the same (unpaged, through a pipe).
      {{"-q", "?"}, 0, "", help_text},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.args.back());
    temp_dir dir;
    // A convertible input, so that the rows naming stuff would leave an output file if the run
    // went on after its error.
    write_file(dir / "stuff.ps", "a b c d e f\r\n");
    const ended e = run_in(dir.path, r.args);
    EXPECT_EQ(e.status, r.status);
    EXPECT_EQ(e.out, r.out);
    EXPECT_EQ(e.err, r.err);
    const bool help = r.args.back() == "??";
    EXPECT_EQ(e.files.size(), help ? 2u : 1u);  // nothing converted
    if (help) {
      EXPECT_EQ(e.files.at("help"), help_text);
    }
  }
}

TEST(RunReport, AQuietPipeCarriesOnlyTheRecords) {
  temp_dir dir;
  write_file(dir / "in.ps", "a b c d e f\r\n");
  // With records on standard output, the loud run's console goes to standard error, so standard
  // output must be the same in both runs.
  const ended loud = run_in(dir.path, {"-", "-"}, dir / "in.ps");
  const ended quiet = run_in(dir.path, {"-", "--quiet", "-"}, dir / "in.ps");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "a b c d e f\r\n\r\n");
  EXPECT_EQ(quiet.out, loud.out);
  EXPECT_EQ(quiet.err, "");
  EXPECT_NE(loud.err, "");
}

TEST(RunReport, AQuietFailedWriteIsOneLine) {
  // Its text is the failed write's own; the line names the output.
  temp_dir dir;
  write_file(dir / "small.ps", "a small file\r\n");
  // Opening /dev/full succeeds and writing to it fails, so the error comes from the write and not
  // from the open.
  ASSERT_EQ(symlink("/dev/full", (dir / "small.out").c_str()), 0);
  const ended e = run_in(dir.path, {"-q", "small"});
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.out, "");
  // Only the start is compared, as the rest is the system's text. One LF in all, standing last,
  // shows that it is a single complete line.
  EXPECT_EQ(e.err.rfind("ruvek: small.out: ", 0), 0u) << e.err;
  EXPECT_EQ(std::count(e.err.begin(), e.err.end(), '\n'), 1) << e.err;
  EXPECT_EQ(e.err.back(), '\n');
}

TEST(RunReport, AQuietHelpFileThatCannotBeWrittenIsOneLine) {
  temp_dir dir;
  ASSERT_EQ(symlink("/dev/full", (dir / "help").c_str()), 0);
  ended e = run_in(dir.path, {"-q", "??"});
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.out, "");
  EXPECT_EQ(e.err.rfind("ruvek: help: ", 0), 0u) << e.err;
  EXPECT_EQ(std::count(e.err.begin(), e.err.end(), '\n'), 1) << e.err;
  // A folder named help makes the open itself fail, so here the whole line can be compared.
  temp_dir folder;
  fs::create_directories(folder / "help");
  e = run_in(folder.path, {"-q", "??"});
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.out, "");
  EXPECT_EQ(e.err, "ruvek: help: Unable to open: Is a directory\n");
}
