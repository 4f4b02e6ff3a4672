// Faults of the machine injected into the built ruvek with strace: read
// errors of a directory list and of an input at every read, and a failed
// write or rename of the output. Each ends with its message and status 1,
// and leaves no output that stands for a conversion that did not finish.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/reference_conversion.h"
#include "support/run_binary.h"
#include "support/spawn_ruvek.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// ruvek under strace, the syscall failing with errno from its when-th call
// on path on ("N" that call alone, "N+" every call from it on); with path
// "", from its when-th call on any file.
ended run_with_fault(const std::string& dir, const std::vector<std::string>& args,
                     const std::string& syscall, const std::string& error,
                     const std::string& when, const std::string& path) {
  spawn_options o;
  o.dir = dir;
  o.args = args;
  // LeakSanitizer cannot work under a tracer; AddressSanitizer still does.
  const char* asan = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS", ((asan ? std::string(asan) + ":" : "") + "detect_leaks=0").c_str(), 1);
  o.wrapper = {strace_path(), "-qq", "-o", "/dev/null"};
  if (!path.empty()) o.wrapper.insert(o.wrapper.end(), {"-P", path});
  o.wrapper.insert(o.wrapper.end(),
                   {"-e", "trace=" + syscall, "-e",
                    "inject=" + syscall + ":error=" + error + ":when=" + when});
  ended e = run_ruvek_with(o);
  if (asan)
    setenv("ASAN_OPTIONS", asan, 1);
  else
    unsetenv("ASAN_OPTIONS");
  return e;
}

std::string entry(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "e%04d", i);
  return name;
}

}  // namespace

class FaultInjection : public ::testing::Test {
 protected:
  void SetUp() override {
    if (strace_path().empty()) GTEST_SKIP() << "strace is not installed";
  }
};

TEST_F(FaultInjection, AReadErrorOfADirectoryListEndsTheRunWithStatusOne) {
  // A list of several blocks (its lines padded with blanks, which the
  // entries pass over), so that the error comes at its start, among its
  // entries and at the read that meets its end. The list is read whole
  // before its first pair: wherever the error comes, nothing is converted.
  temp_dir dir;
  const int entries = 1500;
  std::string list = "DIRECTORY\r\n";
  for (int i = 0; i < entries; ++i) {
    list += entry(i) + std::string(100, ' ') + "\r\n";
    write_file(dir / (entry(i) + ".ps"), "entry " + std::to_string(i) + "\r\n");
  }
  write_file(dir / "list.dat", list);
  const std::string message = "\a\nError reading from list.dat!\n";
  // The run makes eight reads of this list, the last two meeting its end.
  for (const std::string when : {"1", "1+", "2", "3+", "4", "5", "6", "7", "8"}) {
    const ended e = run_with_fault(dir.path, {"list.dat"}, "read", "EIO", when,
                                   dir / "list.dat");
    EXPECT_EQ(e.status, 1) << when;
    EXPECT_TRUE(contains(e.console, message)) << when;
    EXPECT_FALSE(contains(e.console, "is empty")) << when;
    EXPECT_FALSE(contains(e.console, "Done")) << when;
    EXPECT_FALSE(contains(e.console, "Input file:")) << when;
    for (int i = 0; i < entries; ++i)
      EXPECT_FALSE(std::filesystem::exists(dir / (entry(i) + ".out"))) << when << " " << i;
  }
  // Without a fault every entry is converted.
  const ended e = run_with_fault(dir.path, {"list.dat"}, "read", "EIO", "9", dir / "list.dat");
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(read_file(dir / (entry(entries - 1) + ".out")),
            "entry " + std::to_string(entries - 1) + "\r\n\r\n");
}

TEST_F(FaultInjection, AReadErrorOfAnInputIsReportedAndItsOutputNotWritten) {
  temp_dir dir;
  std::string input;
  for (int i = 0; input.size() < 300000; ++i) input += std::to_string(i) + " add pop\r\n";
  write_file(dir / "in.ps", input);
  for (const std::string when : {"1", "1+", "2", "3+"}) {
    write_file(dir / "in.out", "earlier output\r\n");
    const ended e =
        run_with_fault(dir.path, {"in"}, "read", "EIO", when, dir / "in.ps");
    EXPECT_EQ(e.status, 1) << when;
    EXPECT_TRUE(contains(e.console, "\a\nError reading from in.ps!\n")) << when;
    // Not taken for an empty input, even at the first read.
    EXPECT_FALSE(contains(e.console, "empty")) << when;
    EXPECT_EQ(read_file(dir / "in.out"), "earlier output\r\n") << when;
    EXPECT_TRUE(names_starting(dir.path, ".ruvek-").empty()) << when;
  }
}

TEST_F(FaultInjection, AFailedWriteOrRenameNamesItsCause) {
  // "Disk full?" only where the disk can be the cause; the system's words
  // for any other. The rename that puts the output in place is the run's
  // only one; of a small file's run the output's write is the first (the
  // console is written at the end).
  struct fault {
    const char* syscall;
    const char* error;
    const char* when;
    const char* reason;
  };
  const fault faults[] = {
      {"rename", "EIO", "1+", "Input/output error"},
      {"rename", "EPERM", "1+", "Operation not permitted"},
      {"rename", "ENOSPC", "1+", "Disk full?"},
      {"rename", "EDQUOT", "1+", "Disk full?"},
      {"write", "EIO", "1", "Input/output error"},
      {"write", "EFBIG", "1", "Disk full?"},
      {"write", "EROFS", "1", "Read-only file system"},
  };
  temp_dir dir;
  write_file(dir / "in.ps", "1 2 add pop\r\n");
  for (const fault& f : faults) {
    const std::string name = std::string(f.syscall) + " " + f.error;
    write_file(dir / "in.out", "earlier output\r\n");
    const ended e = run_with_fault(dir.path, {"in"}, f.syscall, f.error, f.when, "");
    EXPECT_EQ(e.status, 1) << name;
    EXPECT_TRUE(contains(e.console, std::string("\a\nError writing to in.out!  ") +
                                        f.reason + "\n"))
        << name << "\n" << e.console;
    EXPECT_EQ(read_file(dir / "in.out"), "earlier output\r\n") << name;
    EXPECT_TRUE(names_starting(dir.path, ".ruvek-").empty()) << name;
  }
}

TEST_F(FaultInjection, AFailedRenameInARunOfSeveralJobsIsTheSameAsInOne) {
  // With jobs, the run renames every file its jobs hand over, in list
  // order: the second rename failing ends the run as it ends one at a time.
  std::string outcomes[2];
  int statuses[2] = {-1, -1};
  for (int many = 0; many < 2; ++many) {
    temp_dir dir;
    std::string list = "DIRECTORY\r\n";
    for (int i = 0; i < 6; ++i) {
      list += entry(i) + "\r\n";
      write_file(dir / (entry(i) + ".ps"), std::to_string(i) + " 1 add pop\r\n");
    }
    write_file(dir / "list.dat", list);
    std::vector<std::string> args{"list.dat"};
    if (many) args.insert(args.begin(), "-j4");
    const ended e = run_with_fault(dir.path, args, "rename", "EIO", "2", "");
    statuses[many] = e.status;
    outcomes[many] = e.console;
    for (int i = 0; i < 6; ++i)
      outcomes[many] += "|" + read_file(dir / (entry(i) + ".out"));
    EXPECT_TRUE(names_starting(dir.path, ".ruvek-").empty()) << many;
  }
  EXPECT_EQ(statuses[0], 1);
  EXPECT_TRUE(contains(outcomes[0], "\a\nError writing to e0001.out!  Input/output error\n"))
      << outcomes[0];
  EXPECT_EQ(statuses[1], statuses[0]);
  EXPECT_EQ(outcomes[1], outcomes[0]);
}

TEST_F(FaultInjection, AFailedRenameOfTheHelpFileNamesItsCause) {
  temp_dir dir;
  write_file(dir / "help", "earlier help");
  const ended e = run_with_fault(dir.path, {"??"}, "rename", "EPERM", "1+", "");
  EXPECT_EQ(e.status, 1);
  EXPECT_TRUE(contains(e.console, "\a\rError writing to help!  Operation not permitted"))
      << e.console;
  EXPECT_EQ(read_file(dir / "help"), "earlier help");
  EXPECT_TRUE(names_starting(dir.path, ".ruvek-").empty());
}

TEST_F(FaultInjection, AReadErrorOfAnEncodingOrADecodingLeavesTheEarlierOutput) {
  temp_dir dir;
  std::string input;
  // Several blocks of reading, so that every read below is made.
  for (int i = 0; input.size() < 2000000; ++i) input += std::to_string(i) + " add pop\r\n";
  write_file(dir / "in.ps", input);
  ASSERT_EQ(run_ruvek(dir.path, {"--encode", "ascii85", "in", "in.enc"}).status, 0);
  struct run {
    std::vector<std::string> args;
    std::string input, output;
  };
  const run runs[] = {
      {{"--encode", "ascii85", "in", "in.out"}, "in.ps", "in.out"},
      {{"--encode", "flate", "in", "in.out"}, "in.ps", "in.out"},
      {{"--decode", "in.enc", "back.ps"}, "in.enc", "back.ps"},
  };
  for (const run& r : runs)
    for (const std::string when : {"1", "2", "3+", "4"}) {
      SCOPED_TRACE(r.args[0] + " " + r.args[1] + " at read " + when);
      write_file(dir / r.output, "earlier output\r\n");
      const ended e = run_with_fault(dir.path, r.args, "read", "EIO", when, dir / r.input);
      EXPECT_EQ(e.status, 1);
      EXPECT_TRUE(contains(e.console, "\a\nError reading from " + r.input + "!\n")) << e.console;
      EXPECT_TRUE(read_file(dir / r.output) == "earlier output\r\n");
      EXPECT_TRUE(names_starting(dir.path, ".ruvek-").empty());
    }
}
