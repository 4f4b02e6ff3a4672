#include "run/conversion_setup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fast/fast_layout.h"
#include "run/convert_file.h"
#include "run/display.h"
#include "support/console_capture.h"
#include "support/run_binary.h"

namespace {

// The output of input through the conversion c, as a run converts a file.
std::string converted(conversion& c, const std::string& input) {
  const std::string out_path = temp_path("setup_out");
  file_rec in{stream_of(input), "in.ps"};
  file_rec out{std::fopen(out_path.c_str(), "wb"), out_path};
  console_capture console;
  c.counts = run_counters{};
  start_file(c);
  read_first_fill(c, in, console_display());
  EXPECT_EQ(convert_file(c, in, out), file_outcome::converted);
  const std::string written = read_file(out_path);
  std::remove(out_path.c_str());
  return written;
}

// The longest record of an output.
std::size_t longest(const std::string& out) {
  std::size_t most = 0;
  for (std::size_t at = 0, cr; (cr = out.find("\r\n", at)) != std::string::npos; at = cr + 2)
    most = std::max(most, cr - at);
  return most;
}

// The page faults of one run of the built ruvek over args in dir.
long page_faults_of_run(const std::string& dir, const std::vector<std::string>& args) {
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  EXPECT_EQ(run_ruvek(dir, args).status, 0);
  getrusage(RUSAGE_CHILDREN, &after);
  return after.ru_minflt - before.ru_minflt;
}

}  // namespace

TEST(ConversionSetup, ASmallFileTouchesLittleOfTheStorage) {
  // The storage is taken whole but not cleared, so a page becomes resident
  // only when a conversion first uses it: a file of 1 KB leaves untouched
  // at least the two output buffers that a file of 4 MB fills as well, and
  // takes that many page faults fewer.
  temp_dir dir;
  std::string line;
  for (int i = 0; line.size() < 70; ++i) line += "w" + std::to_string(i) + " ";
  line += "\n";
  std::string small = "%!PS\n", large = small;
  while (small.size() + line.size() <= 1024) small += line;
  while (large.size() < 4000000) large += line;
  write_file(dir / "small.ps", small);
  write_file(dir / "large.ps", large);
  const long small_faults = page_faults_of_run(dir.path, {"small.ps"});
  const long large_faults = page_faults_of_run(dir.path, {"large.ps"});
  const long untouched_pages =
      static_cast<long>(2 * fast_layout::out_size / static_cast<std::size_t>(getpagesize()));
  EXPECT_GE(large_faults - small_faults, untouched_pages)
      << small_faults << " page faults for 1 KB, " << large_faults << " for 4 MB";
}

TEST(ConversionSetup, TakesEveryBufferAndTheOptions) {
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
  const std::string input = "%!PS\n% a note\n" + words + "\n";
  struct row {
    int keep_comments, record_length;
  };
  for (const row r : {row{0, 79}, row{1, 79}, row{0, 20}, row{1, 255}}) {
    conversion c;
    run_options options;
    options.keep_comments = r.keep_comments;
    options.record_length = r.record_length;
    ASSERT_EQ(set_up_conversion(c, options), setup_done);
    EXPECT_TRUE(c.file.data && c.line.text && c.file.cls && c.line.cls);
    EXPECT_TRUE(c.use_fast);
    const std::string out = converted(c, input);
    EXPECT_EQ(out.find("% a note") != std::string::npos, r.keep_comments == 1)
        << r.keep_comments << " " << r.record_length;
    EXPECT_LE(longest(out), static_cast<std::size_t>(r.record_length));
    EXPECT_GT(longest(out), static_cast<std::size_t>(r.record_length) - 10);
  }
}

TEST(ConversionSetup, ASecondSetUpKeepsTheBuffersAndTakesNewOptions) {
  conversion c;
  run_options options;
  ASSERT_EQ(set_up_conversion(c, options), setup_done);
  const char* file = c.file.data;
  const char* line = c.line.text;
  const char* fast = c.fast.storage.get();
  options.record_length = 30;
  options.keep_comments = 1;
  ASSERT_EQ(set_up_conversion(c, options), setup_done);
  EXPECT_EQ(c.file.data, file);
  EXPECT_EQ(c.line.text, line);
  EXPECT_EQ(c.fast.storage.get(), fast);
  EXPECT_EQ(c.line.window, 31u);
  EXPECT_EQ(c.fast.text.window, 31u);
  EXPECT_EQ(c.fill.scan.keep_comments, 1);
}
