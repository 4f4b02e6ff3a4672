// The decoding run, in this process: a failed write comes back to the run
// as its status, as a conversion's does, rather than ending the process.
#include "run/decode_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

namespace {

int decode_in_process(std::vector<std::string> words) {
  words.insert(words.begin(), "ruvek");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return decode_run(read_command_line(static_cast<int>(words.size()), argv.data()));
}

}  // namespace

TEST(DecodeRun, AFailedWriteIsTheRunsStatus) {
  scratch_dir dir;
  // Larger than the decoding's blocks and stdio's, so that a write fails
  // halfway.
  std::string bytes;
  for (int i = 0; bytes.size() < 600000; ++i) bytes += "line " + std::to_string(i) + "\n";
  write_file("in.ps", "%!PS\n" + bytes);
  ASSERT_EQ(run_ruvek(dir.path(), {"-q", "--encode", "ascii85", "in.ps", "enc.out"}).status, 0);
  // A link to the device is written as the device: the failure comes at a
  // write; the device itself fails at the flush after the last block.
  ASSERT_EQ(symlink("/dev/full", "full.out"), 0);
  for (const char* output : {"full.out", "/dev/full"}) {
    console_capture console;
    EXPECT_EQ(decode_in_process({"--decode", "enc.out", output}), 1) << output;
    EXPECT_NE(console.text().find("Disk full?"), std::string::npos) << console.text();
  }
  // The run's input was closed, its folder holds no new file.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"enc.out", "full.out", "in.ps"}));
}
