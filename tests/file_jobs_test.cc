// Runs that convert several files at once (--jobs) against the same runs
// one file at a time: the built ruvek must leave the same files, show the
// same console and end with the same status, whatever order the files'
// processes end in.
#include "run/file_jobs.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <functional>
#include <map>

#include "support/console_capture.h"
#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/spawn_ruvek.h"

namespace {

namespace fs = std::filesystem;

struct outcome {
  int status = -1;
  std::string console;
  std::map<std::string, std::string> files;  // every name left, and what it holds
};

std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    if (fs::is_symlink(e.symlink_status()))
      files[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (fs::is_directory(e.status()))
      files[name] = "<dir>";
    else if (!fs::is_fifo(e.status()))
      files[name] = read_file(e.path());
  }
  return files;
}

// Lines of text that take many records, so that a file's conversion takes
// long enough for the files after it to end first.
std::string long_text(int lines, const std::string& word) {
  std::string s;
  for (int i = 0; i < lines; ++i) s += word + " " + std::to_string(i) + " add pop\r\n";
  return s;
}

struct scene {
  const char* label;
  std::function<void(const temp_dir&)> make;
  std::vector<std::string> args;  // before the --jobs option
  std::string shell;              // when set: run through sh, "$R" the binary
};

outcome run_scene(const scene& s, const std::vector<std::string>& jobs) {
  temp_dir dir;
  s.make(dir);
  outcome o;
  if (s.shell.empty()) {
    std::vector<std::string> args = jobs;
    args.insert(args.end(), s.args.begin(), s.args.end());
    const run_result r = run_ruvek(dir.path, args);
    o.status = r.status;
    o.console = r.console;
  } else {
    std::string j;
    for (const std::string& w : jobs) j += " " + w;
    const command_result r = run_command(
        {"sh", "-c", "cd \"$0\" && R=\"$1\" && J=\"$2\" && export LC_ALL=C TERM=dumb && " + s.shell,
         dir.path, RUVEK_BINARY, j},
        60, "", dir / "console.txt");
    o.status = r.status;
    o.console = read_file(dir / "console.txt");
    std::remove((dir / "console.txt").c_str());
  }
  o.files = snapshot(dir.path);
  return o;
}

// The files present in every scene of a list.
void common_files(const temp_dir& d) {
  write_file(d / "big.ps", long_text(40000, "big"));
  write_file(d / "mid.ps", long_text(8000, "mid"));
  for (const char* n : {"a", "b", "c", "d", "e", "f"})
    write_file(d / (std::string(n) + ".ps"), long_text(50, n));
  write_file(d / "a.out", "an earlier a.out\r\n");
}

void with_list(const temp_dir& d, const std::string& list) {
  common_files(d);
  write_file(d / "l.dat", "DIRECTORY\r\n" + list);
}

const std::string done = "\a\n\nDone\n";

// The names whose content differs between two outcomes (or that only one
// has): a short report, where a whole map of large files would not be.
std::string differences(const outcome& a, const outcome& b) {
  std::string names;
  for (const auto& [name, text] : a.files) {
    const auto other = b.files.find(name);
    if (other == b.files.end() || other->second != text) names += " " + name;
  }
  for (const auto& [name, text] : b.files)
    if (!a.files.count(name)) names += " " + name;
  return names;
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(FileJobs, ADirectoryRunGivesTheSameWithOneJobOrMany) {
  const scene scenes[] = {
      {"every file", [](const temp_dir& d) { with_list(d, "big\r\na\r\nmid\r\nb\r\nc\r\nd\r\ne\r\nf\r\n"); },
       {"l.dat"}, ""},
      {"a listed file missing in the middle",
       [](const temp_dir& d) { with_list(d, "big\r\na\r\ngone\r\nb\r\nc\r\n"); }, {"l.dat"}, ""},
      {"text that cannot be broken in the middle",
       [](const temp_dir& d) {
         with_list(d, "big\r\na\r\nsolid\r\nb\r\nc\r\n");
         write_file(d / "solid.ps", "ok\r\n" + std::string(200, '#') + "\r\n");
       },
       {"l.dat"}, ""},
      {"a name listed twice",
       [](const temp_dir& d) { with_list(d, "big\r\na\r\nb\r\nA\r\nc\r\n"); }, {"l.dat"}, ""},
      {"an output written through a link to a later one",
       [](const temp_dir& d) {
         with_list(d, "big\r\na\r\nb\r\nc\r\n");
         symlink("c.out", (d / "a.out").c_str());
       },
       {"l.dat"}, ""},
      {"an input that is an earlier pair's output",
       [](const temp_dir& d) {
         with_list(d, "mid\r\nb\r\nlinked\r\nc\r\n");
         symlink("mid.out", (d / "linked.ps").c_str());
       },
       {"l.dat"}, ""},
      {"an output that cannot be opened",
       [](const temp_dir& d) {
         with_list(d, "big\r\na\r\nb\r\nc\r\n");
         fs::remove(d / "a.out");
         fs::create_directories(d / "b.out");
       },
       {"l.dat"}, ""},
      {"a full device in the middle",
       [](const temp_dir& d) {
         with_list(d, "big\r\na\r\nb\r\nc\r\n");
         symlink("/dev/full", (d / "b.out").c_str());
       },
       {"l.dat"}, ""},
      {"an empty first file",
       [](const temp_dir& d) {
         with_list(d, "none\r\na\r\nb\r\n");
         write_file(d / "none.ps", "");
       },
       {"l.dat"}, ""},
      {"extensions from the command line",
       [](const temp_dir& d) { with_list(d, "big.x\r\nMID\r\nc\r\n"); },
       {"l.dat", ".ps", ".txt"}, ""},
      {"a list from a FIFO, its first pair refused",
       [](const temp_dir& d) {
         common_files(d);
         fs::remove(d / "a.out");
         symlink("b.ps", (d / "a.out").c_str());
         write_file(d / "list.txt", "DIRECTORY\na\nb\n");
       },
       {}, "mkfifo l.dat && { cat list.txt > l.dat & } && \"$R\" $J l.dat; s=$?; rm l.dat; exit $s"},
      {"quiet, ended by a name listed twice",
       [](const temp_dir& d) { with_list(d, "big\r\na\r\nb\r\nsolid\r\nc\r\nA\r\nd\r\n");
         write_file(d / "solid.ps", "ok\r\n" + std::string(60, '#') + " x\r\n");
       },
       {}, "\"$R\" -q $J l.dat 2>&1"},
      {"a list from a FIFO",
       [](const temp_dir& d) {
         common_files(d);
         write_file(d / "list.txt", "DIRECTORY\nbig\na\nb\nmid\nc\n");
       },
       {}, "mkfifo l.dat && { cat list.txt > l.dat & } && \"$R\" $J l.dat; s=$?; rm l.dat; exit $s"},
  };
  for (const scene& s : scenes) {
    const outcome one = run_scene(s, {});
    for (const std::vector<std::string>& jobs :
         {std::vector<std::string>{"-j1"}, {"-j4"}, {"--jobs", "2"}, {"--jobs=16"}}) {
      const outcome many = run_scene(s, jobs);
      EXPECT_EQ(many.status, one.status) << s.label << " " << jobs[0];
      EXPECT_TRUE(many.console == one.console) << s.label << " " << jobs[0];
      EXPECT_EQ(differences(many, one), "") << s.label << " " << jobs[0];
    }
  }
}

TEST(FileJobs, WhatTheScenesShowOneAtATime) {
  // The runs compared above end as a run one at a time ends.
  struct row {
    std::string list;
    int status;
    std::string tail;
    std::vector<std::string> converted, not_converted;
  };
  const row rows[] = {
      {"big\r\na\r\ngone\r\nb\r\n", 1,
       "\a\n* * * openfile: Unable to open gone.ps: No such file or directory * * * \n\n"
       "\n1 listed file was not converted: b.ps\n" + done, {"big", "a"}, {"b"}},
      {"big\r\na\r\nb\r\nA\r\nc\r\n", 1,
       "\a\na.ps is listed twice\n\n\n1 listed file was not converted: c.ps\n" + done,
       {"big", "a", "b"}, {"c"}},
  };
  for (const row& r : rows) {
    temp_dir dir;
    with_list(dir, r.list);
    const run_result got = run_ruvek(dir.path, {"-j4", "l.dat"});
    EXPECT_EQ(got.status, r.status) << r.list;
    EXPECT_TRUE(ends_with(got.console, r.tail)) << r.list;
    for (const std::string& b : r.converted)
      EXPECT_NE(read_file(dir / (b + ".out")), "") << b;
    for (const std::string& b : r.not_converted)
      EXPECT_FALSE(fs::exists(dir / (b + ".out"))) << b;
  }
  // A file that cannot be broken ends the run there: no "Done", and no
  // later output, though its process may have converted it already.
  temp_dir dir;
  with_list(dir, "big\r\nsolid\r\na\r\nb\r\n");
  write_file(dir / "solid.ps", "ok\r\n" + std::string(200, '#') + "\r\n");
  fs::remove(dir / "a.out");
  const run_result got = run_ruvek(dir.path, {"-j4", "l.dat"});
  EXPECT_EQ(got.status, 1);
  EXPECT_TRUE(ends_with(got.console, "Check last line of output file for context.\n"
                                     "\n2 listed files were not converted, from a.ps on\n"));
  EXPECT_TRUE(fs::exists(dir / "solid.out"));
  EXPECT_FALSE(fs::exists(dir / "a.out"));
  EXPECT_FALSE(fs::exists(dir / "b.out"));
  for (const auto& e : fs::directory_iterator(dir.path))
    EXPECT_NE(e.path().filename().string().rfind(".ruvek-", 0), 0u) << e.path();
}

TEST(FileJobs, EachGivesTheSameWithOneJobOrMany) {
  const scene scenes[] = {
      {"every file", common_files, {"--each", "big", "a.ps", "mid", "b", "c", "d"}, ""},
      {"failures among the files",
       [](const temp_dir& d) {
         common_files(d);
         write_file(d / "solid.ps", "ok\r\n" + std::string(200, '#') + "\r\n");
         write_file(d / "empty.ps", "");
         write_file(d / "tiny.ps", "  a b\r\n");
         symlink("/dev/full", (d / "c.out").c_str());
       },
       {"--each", "big", "gone", "a", "solid", "b", "empty", "c", "tiny", "d"}, ""},
      {"names given twice and outputs that clash",
       [](const temp_dir& d) {
         common_files(d);
         write_file(d / "a.eps", "a second a\r\n");
         symlink("d.out", (d / "b.out").c_str());
       },
       {"--each", "big", "a", "b", "a.ps", "a.eps", "d", "c", "big.ps"}, ""},
      {"a directory file as a plain input",
       [](const temp_dir& d) {
         common_files(d);
         write_file(d / "l.dat", "DIRECTORY\r\na\r\nb\r\n");
       },
       {"--each", "l.dat", "mid", "c"}, ""},
      {"quiet, with failures",
       [](const temp_dir& d) {
         common_files(d);
         write_file(d / "solid.ps", "ok\r\n" + std::string(200, '#') + "\r\n");
         symlink("/dev/full", (d / "c.out").c_str());
       },
       {}, "\"$R\" -q --each $J big gone a solid b a.ps c d 2>&1"},
  };
  for (const scene& s : scenes) {
    const outcome one = run_scene(s, {});
    for (const std::vector<std::string>& jobs :
         {std::vector<std::string>{"-j1"}, {"-j4"}, {"-j", "3"}}) {
      const outcome many = run_scene(s, jobs);
      EXPECT_EQ(many.status, one.status) << s.label << " " << jobs[0];
      EXPECT_TRUE(many.console == one.console) << s.label << " " << jobs[0];
      EXPECT_EQ(differences(many, one), "") << s.label << " " << jobs[0];
    }
  }
}

TEST(FileJobs, ARunEndedByASignalLeavesNoNewFileOfAnyJob) {
  // A list whose second input is a FIFO fed only in part: its job waits
  // in the middle of its output; the jobs after it have written theirs and
  // wait for their turn. The run is ended then; every job ends with it and
  // removes its new file, and the earlier outputs stay as they were.
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    temp_dir dir;
    write_file(dir / "a.ps", "a\r\n");
    write_file(dir / "b.ps", long_text(2000, "b"));
    write_file(dir / "c.ps", "c\r\n");
    write_file(dir / "b.out", "an earlier b.out\r\n");
    write_file(dir / "slow.out", "an earlier slow.out\r\n");
    ASSERT_EQ(mkfifo((dir / "slow.ps").c_str(), 0600), 0);
    write_file(dir / "l.dat", "DIRECTORY\r\na\r\nslow\r\nb\r\nc\r\n");
    spawn_options o;
    o.dir = dir.path;
    o.args = {"-j4", "l.dat"};
    spawned p = spawn_ruvek(o);
    const int feed = open((dir / "slow.ps").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    const std::string part = long_text(30000, "slow");
    ASSERT_EQ(write(feed, part.data(), 60000), 60000);
    // The first output in place; the slow job's new file, and those of the
    // jobs after it.
    for (int i = 0; i < 3000 && (!fs::exists(dir / "a.out") ||
                                 names_starting(dir.path, ".ruvek-").size() != 3);
         ++i)
      usleep(10000);
    EXPECT_EQ(names_starting(dir.path, ".ruvek-").size(), 3u)
        << strsignal(sig) << " " << fs::exists(dir / "a.out");
    kill(p.pid, sig);
    const ended e = wait_ruvek(p);
    EXPECT_EQ(e.signal, sig);
    close(feed);
    for (int i = 0; i < 3000 && !names_starting(dir.path, ".ruvek-").empty(); ++i)
      usleep(10000);
    EXPECT_EQ(names_starting(dir.path, ".ruvek-").size(), 0u) << strsignal(sig);
    EXPECT_EQ(read_file(dir / "a.out"), "a\r\n\r\n");
    EXPECT_EQ(read_file(dir / "b.out"), "an earlier b.out\r\n");
    EXPECT_EQ(read_file(dir / "slow.out"), "an earlier slow.out\r\n");
    EXPECT_FALSE(fs::exists(dir / "c.out"));
  }
}

namespace {

// Opens the FIFO for writing once a reader has it open, waiting up to ten
// seconds; -1 when none came.
int open_fifo_writer(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      fcntl(fd, F_SETFL, 0);
      return fd;
    }
    usleep(10000);
  }
  return -1;
}

}  // namespace

TEST(FileJobs, AJobThatEndsFreesItsPlaceWhileAnEarlierOneStillWorks) {
  // Two jobs at most: the first waits on a FIFO that is fed only at the
  // end, the second ends at once. The third file, another FIFO, must be
  // opened while the first still waits, or the run would keep one job at
  // work where two may be.
  temp_dir dir;
  ASSERT_EQ(mkfifo((dir / "slow.ps").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "late.ps").c_str(), 0600), 0);
  write_file(dir / "quick.ps", "quick\r\n");
  write_file(dir / "l.dat", "DIRECTORY\r\nslow\r\nquick\r\nlate\r\n");
  spawn_options o;
  o.dir = dir.path;
  o.args = {"-j2", "l.dat"};
  spawned p = spawn_ruvek(o);
  const int slow = open_fifo_writer(dir / "slow.ps");
  ASSERT_GE(slow, 0);
  // Its first byte, which the run reads to see what kind of file it is.
  ASSERT_EQ(write(slow, "s", 1), 1);
  int late = open_fifo_writer(dir / "late.ps");
  const bool opened_while_waiting = late >= 0;
  EXPECT_TRUE(opened_while_waiting);
  ASSERT_EQ(write(slow, "low\r\n", 5), 5);
  close(slow);
  if (late < 0) late = open_fifo_writer(dir / "late.ps");  // lets the run end
  ASSERT_GE(late, 0);
  ASSERT_EQ(write(late, "late\r\n", 6), 6);
  close(late);
  const ended e = wait_ruvek(p);
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(read_file(dir / "slow.out"), "slow\r\n\r\n");
  EXPECT_EQ(read_file(dir / "quick.out"), "quick\r\n\r\n");
  EXPECT_EQ(read_file(dir / "late.out"), "late\r\n\r\n");
}
