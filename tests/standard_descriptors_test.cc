// The built ruvek started with standard input, output or error closed: the
// console never lands in a file the run opens.
#include "platform/standard_descriptors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/reference_conversion.h"
#include "support/run_binary.h"
#include "support/spawn_ruvek.h"

TEST(StandardDescriptors, ClosedOnesAreNotTakenByTheRunsFiles) {
  const std::string input = "72 720 moveto\r\n1 2 add pop\r\n";
  struct row {
    bool in, out, err;  // closed
  };
  const row rows[] = {{true, true, false}, {true, true, true}, {false, true, false},
                      {true, false, false}, {false, false, true}};
  for (const row& r : rows) {
    temp_dir dir;
    write_file(dir / "med.ps", input);
    spawn_options o;
    o.dir = dir.path;
    o.args = {"med"};
    if (r.in) o.stdin_path = "";
    o.close_stdout = r.out;
    o.close_stderr = r.err;
    const ended e = run_ruvek_with(o);
    const std::string label = std::to_string(r.in) + std::to_string(r.out) +
                              std::to_string(r.err);
    EXPECT_EQ(e.status, 0) << label;
    EXPECT_EQ(read_file(dir / "med.out"), reference_conversion(input).output) << label;
    EXPECT_EQ(read_file(dir / "med.ps"), input) << label;
    // With standard output open, the console is there, whole.
    if (!r.out) {
      EXPECT_NE(e.console.find("Output file:  med.out"), std::string::npos) << label;
    }
  }
}

TEST(StandardDescriptors, RecordsForAClosedStandardOutputAreRefused) {
  // `ruvek med - >&-`: the records would go to the /dev/null opened in
  // place of standard output. Refused before the input is read; the
  // console, on standard error, says so.
  const std::string input = "72 720 moveto\r\n1 2 add pop\r\n";
  const std::string refused = "\a\nError writing to -!  Standard output is closed\n";
  const std::vector<std::string> rows[] = {{"med", "-"}, {"-"}, {"-", "-"}};
  for (const std::vector<std::string>& args : rows) {
    const std::string label = args.size() == 1 ? args[0] : args[0] + " " + args[1];
    temp_dir dir;
    write_file(dir / "med.ps", input);
    // Standard input a FIFO that holds the input: what is left in it after
    // the run shows whether the run read it.
    ASSERT_EQ(mkfifo((dir / "in").c_str(), 0600), 0);
    const int fifo = open((dir / "in").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    ASSERT_EQ(write(fifo, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    spawn_options o;
    o.dir = dir.path;
    o.args = args;
    o.stdin_path = dir / "in";
    o.close_stdout = true;
    o.capture_stderr = true;
    const ended e = run_ruvek_with(o);
    EXPECT_EQ(e.status, 1) << label;
    EXPECT_EQ(e.console.substr(e.console.size() < refused.size() ? 0 : e.console.size() - refused.size()),
              refused)
        << label << "\n" << e.console;
    char left[256];
    const ssize_t n = read(fifo, left, sizeof left);
    EXPECT_EQ(n, static_cast<ssize_t>(input.size())) << label << ": the input was read";
    close(fifo);
    EXPECT_TRUE(names_starting(dir.path, "-").empty()) << label;
  }
  {
    // Records to a file: a closed standard output is no matter.
    temp_dir dir;
    write_file(dir / "med.ps", input);
    spawn_options o;
    o.dir = dir.path;
    o.args = {"med", "x"};
    o.close_stdout = true;
    EXPECT_EQ(run_ruvek_with(o).status, 0);
    EXPECT_EQ(read_file(dir / "x.out"), reference_conversion(input).output);
  }
}
