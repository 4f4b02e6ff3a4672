// The built ruvek started with standard input, output or error closed: the
// console never lands in a file the run opens.
#include "platform/standard_descriptors.h"

#include <gtest/gtest.h>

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
