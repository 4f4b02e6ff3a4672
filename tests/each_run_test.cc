// ruvek --each against the built binary: each name converted as a run over
// it alone would convert it, under one title box, the others converted
// still after one that fails.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "help/help_texts.h"
#include "support/console_capture.h"
#include "support/reference_conversion.h"
#include "support/run_binary.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size())
    ++n;
  return n;
}

// What a run over the name alone shows after its title box.
std::string alone(const temp_dir& dir, const std::string& name) {
  const run_result r = run_ruvek(dir.path, {name});
  const std::size_t title_end = r.console.find("\xBC\n") + 2;
  std::string shown = r.console.substr(title_end);
  // Its own "Done" after a long file is the run's, at the end.
  const std::string done = "\a\n\nDone\n";
  if (shown.size() >= done.size() && shown.substr(shown.size() - done.size()) == done)
    shown.resize(shown.size() - done.size());
  return shown;
}

}  // namespace

TEST(EachRun, EveryNameIsConvertedAsItsOwnRunWouldConvertIt) {
  temp_dir dir, singles;
  const std::pair<std::string, std::string> files[] = {
      {"a.ps", "1 2 add pop\r\n"},
      {"b.eps", "%!PS\r\n/b 1 def\r\n"},
      {"solid.ps", "ok\r\n" + std::string(200, '#') + "\r\n"},
      {"empty.ps", ""},
      {"tiny.ps", "  a b\r\n"},
      {"c.ps", std::string(120000, 'c') + "\r\n"},
  };
  for (const auto& [name, text] : files) {
    write_file(dir / name, text);
    write_file(singles / name, text);
  }
  const std::vector<std::string> names = {"a", "gone", "b.eps", "solid", "empty",
                                          "tiny", "c"};
  const run_result r = run_ruvek(dir.path, [&] {
    std::vector<std::string> args{"--each"};
    args.insert(args.end(), names.begin(), names.end());
    return args;
  }());
  EXPECT_EQ(r.status, 1);
  // One title box, each file's run after it, in order, and "Done".
  const run_result title = run_ruvek(dir.path, {});
  std::string expected = title.console.substr(0, title.console.find("\xBC\n") + 2);
  for (const std::string& name : names) {
    expected += alone(singles, name);
  }
  // How many failed (gone, solid, empty), before "Done".
  expected += "\n3 of 7 named files failed\n\a\n\nDone\n";
  EXPECT_EQ(r.console, expected);
  for (const char* out : {"a.out", "b.out", "solid.out", "c.out"})
    EXPECT_EQ(read_file(dir / out), read_file(singles / out)) << out;
  EXPECT_FALSE(fs::exists(dir / "gone.out"));
  EXPECT_FALSE(fs::exists(dir / "empty.out"));
  // Every file converted: status 0.
  const run_result good = run_ruvek(dir.path, {"--each", "a", "b.eps"});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(count_of(good.console, "Input file:"), 2u);
}

TEST(EachRun, ADirectoryFileIsConvertedAsPostScript) {
  temp_dir dir;
  const std::string list = "DIRECTORY\r\na\r\nb\r\n";
  write_file(dir / "list.dat", list);
  write_file(dir / "a.ps", "1 2 add pop\r\n");
  const run_result r = run_ruvek(dir.path, {"--each", "list.dat"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "list.out"), reference_conversion(list).output);
  EXPECT_FALSE(fs::exists(dir / "a.out"));
  EXPECT_NE(r.console.find("Input file:  list.dat "), std::string::npos);
}

TEST(EachRun, OutputsThatWouldClashAreRefused) {
  struct row {
    std::vector<std::string> names;
    std::string message;  // the refusal shown for the second file
    std::vector<std::string> kept;  // files that keep their text
  };
  const std::string same = "\a\nCannot allow infile = outfile\n\n";
  const row rows[] = {
      {{"a", "a.ps"}, "\a\na.ps is named twice\n\n", {}},
      {{"a", "a.eps"}, "\a\na.ps and a.eps would both write a.out\n\n", {}},
      {{"a", "a.out"}, same, {"a.out"}},  // a's output is the second input
      {{"a", "b"}, same, {"b.ps"}},       // b.out links to b.ps
  };
  for (const row& r : rows) {
    temp_dir dir;
    write_file(dir / "a.ps", "1 2 add pop\r\n");
    write_file(dir / "a.eps", "3 4 add pop\r\n");
    write_file(dir / "b.ps", "5 6 add pop\r\n");
    symlink("b.ps", (dir / "b.out").c_str());
    const bool input_output = r.names[1] == "a.out";
    if (input_output) write_file(dir / "a.out", "an input\r\n");
    std::vector<std::string> args{"--each"};
    args.insert(args.end(), r.names.begin(), r.names.end());
    const run_result got = run_ruvek(dir.path, args);
    EXPECT_EQ(got.status, 1) << r.names[1];
    EXPECT_NE(got.console.find(r.message), std::string::npos) << r.names[1] << got.console;
    for (const std::string& k : r.kept)
      EXPECT_EQ(read_file(dir / k), k == "a.out" ? "an input\r\n" : "5 6 add pop\r\n") << k;
    if (!input_output) {
      EXPECT_EQ(read_file(dir / "a.out"), "1 2 add pop\r\n\r\n") << r.names[1];
    }
  }
}

TEST(EachRun, StandardInputAndBadJobCountsAreUsageErrors) {
  temp_dir dir;
  write_file(dir / "a.ps", "1 2 add pop\r\n");
  struct row {
    std::vector<std::string> args;
    std::string line;
  };
  const std::string jobs = "Jobs must be a number from 1 to 1024: ";
  const row rows[] = {
      {{"--each", "a", "-"}, "--each takes files by name, not -"},
      {{"--jobs", "0", "a"}, jobs + "--jobs 0"},
      {{"-j2000", "a"}, jobs + "-j2000"},
      {{"--jobs=two", "a"}, jobs + "--jobs=two"},
  };
  for (const row& r : rows) {
    const run_result got = run_ruvek(dir.path, r.args);
    EXPECT_EQ(got.status, 2) << r.line;
    EXPECT_EQ(got.console, "\a\n" + r.line + "\n" + usage_text) << r.line;
    EXPECT_FALSE(fs::exists(dir / "a.out")) << r.line;
  }
}

namespace {

// Runs ruvek (a copy in dir, so that any user may run it) under the
// wrapper's limits in dir: the status, and what standard error took.
struct limited {
  int status = -1;
  std::string err;
};
limited run_limited(const temp_dir& dir, const std::vector<std::string>& wrapper,
                    const std::vector<std::string>& args) {
  // Only standard input, output and error open, as from a shell: what
  // the test's own harness holds open would count against the limits.
  const std::string script =
      "cd \"$0\" || exit 125; for fd in $(ls /proc/$$/fd); do "
      "[ \"$fd\" -gt 2 ] && eval \"exec $fd>&-\"; done; exec \"$@\" 2>err >out";
  std::vector<std::string> shell = {"bash", "-c", script, dir.path};
  shell.insert(shell.end(), wrapper.begin(), wrapper.end());
  shell.push_back("./ruvek");  // /tmp may be mounted over: the folder stays
  shell.insert(shell.end(), args.begin(), args.end());
  const command_result c = run_command(shell, 120);
  return {c.status, read_file(dir / "err")};
}

}  // namespace

TEST(EachRun, WithoutRoomForItsJobsEachFileIsConvertedInTheRunItself) {
  const bool root = geteuid() == 0;
  const std::string nobody = "--reuid=65534";
  // Limits under which a job's process, its pipes or its kept console
  // cannot be had; a console kept in /tmp would need an inode there.
  struct row {
    std::string label;
    std::vector<std::string> wrapper;
    std::string jobs;
    bool needs_root;
    std::string note;  // of a failed file that had no process
  };
  const std::string no_inodes =
      "mount -t tmpfs -o size=8k,nr_inodes=1 none /tmp && exec \"$@\"";
  const row rows[] = {
      {"ulimit -n 7", {"prlimit", "--nofile=7"}, "1", false,
       "the run's limit of open files (ulimit -n) was reached"},
      {"ulimit -n 12 with --jobs 3", {"prlimit", "--nofile=12"}, "3", false, ""},
      // LeakSanitizer's check at the exit needs a thread of its own, which
      // the limit refuses: it is left out there.
      {"one process of the user's", {"env", "ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0",
                                     "setpriv", nobody, "--regid=65534", "--clear-groups",
                                     "prlimit", "--nproc=1"}, "2", true,
       "the limit of processes (ulimit -u) was reached"},
      {"/tmp without inodes", {"unshare", "-m", "sh", "-c", no_inodes, "sh"}, "2", true, ""},
  };
  for (const row& r : rows) {
    if (r.needs_root && !root) continue;
    temp_dir dir;
    ASSERT_EQ(run_command({"cp", RUVEK_BINARY, dir / "ruvek"}, 30).status, 0);
    ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
      const std::string name = "m" + std::to_string(i);
      write_file(dir / (name + ".ps"), "/" + name + " " + std::to_string(i) + " def\r\n");
      names.push_back(name);
    }
    std::vector<std::string> args = {"-q", "--each", "--jobs", r.jobs};
    args.insert(args.end(), names.begin(), names.end());
    const limited got = run_limited(dir, r.wrapper, args);
    if (got.status == 126 || got.err.find("prlimit:") != std::string::npos ||
        got.err.find("unshare:") != std::string::npos || got.err.find("mount:") != std::string::npos)
      GTEST_SKIP() << r.label << ": the limit cannot be set here: " << got.err;
    EXPECT_EQ(got.status, 0) << r.label << ": " << got.err;
    EXPECT_EQ(got.err, "") << r.label;
    for (const std::string& name : names)
      EXPECT_EQ(read_file(dir / (name + ".out")), reference_conversion(read_file(dir / (name + ".ps"))).output)
          << r.label << " " << name;
    // A file that fails there says so, and what kept it from a job.
    const limited missing = run_limited(dir, r.wrapper, {"-q", "--each", "--jobs", r.jobs,
                                                         "m0", "missing", "m2"});
    EXPECT_EQ(missing.status, 1) << r.label;
    EXPECT_NE(missing.err.find("ruvek: missing.ps: Unable to open: No such file or directory\n"),
              std::string::npos)
        << r.label << ": " << missing.err;
    if (!r.note.empty()) {
      EXPECT_NE(missing.err.find("ruvek: missing.ps: warning: had no process of its own: " +
                                 r.note + "\n"),
                std::string::npos)
          << r.label << ": " << missing.err;
    }
    EXPECT_EQ(read_file(dir / "m2.out"), reference_conversion(read_file(dir / "m2.ps")).output);
  }
}
