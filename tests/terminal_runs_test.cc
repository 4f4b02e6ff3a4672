// The built ruvek with a real terminal (a tmux pane) as its input and its
// console: the end of input typed once ends the run, every progress row is
// shown, and no problem is said twice.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/console_capture.h"
#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/tmux_pane.h"

namespace {

const std::string ruvek = std::string("LC_ALL=C ") + RUVEK_BINARY;

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size())
    ++n;
  return n;
}

}  // namespace

// One Ctrl-D ends the input, empty or not: the run ends there, and reads
// nothing typed after it.
TEST(TerminalRuns, OneEndOfFileEndsTheInput) {
  if (find_program("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  struct typing {
    const char* what;
    std::string options;  // before the names
    std::vector<std::string> keys;
    std::string typed;  // the bytes the terminal hands over
    int status;
  };
  const typing cases[] = {
      {"nothing", "", {"C-d"}, "", 1},
      {"one line", "", {"'1 2 add'", "Enter", "C-d"}, "1 2 add\n", 0},
      {"two lines", "", {"'/a 1 def'", "Enter", "'showpage'", "Enter", "C-d"},
       "/a 1 def\nshowpage\n", 0},
      {"encoded", "--encode ascii85 ", {"'1 2 add'", "Enter", "C-d"}, "1 2 add\n", 0},
  };
  for (const typing& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir dir;
    tmux_pane pane(dir.path, ruvek + " " + c.options + "- x 2>err; echo \"status $?\" > st");
    ASSERT_TRUE(pane.started());
    for (const std::string& k : c.keys) pane.keys(k);
    ASSERT_TRUE(file_line_appears(dir / "st")) << pane.shown();
    EXPECT_EQ(read_file(dir / "st"), "status " + std::to_string(c.status) + "\n");
    if (c.status != 0) {
      // The pane may draw the run's last words after the shell has gone on.
      std::string shown = pane.shown();
      for (int i = 0; i < 100 && shown.find("Input file - is empty!") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shown = pane.shown();
      }
      EXPECT_NE(shown.find("Input file - is empty!"), std::string::npos) << shown;
      continue;
    }
    // The same bytes from a file convert the same.
    temp_dir same;
    write_file(same / "typed.ps", c.typed);
    std::vector<std::string> args;
    if (!c.options.empty()) args = {"--encode", "ascii85"};
    args.insert(args.end(), {"typed.ps", "x"});
    ASSERT_EQ(run_ruvek(same.path, args).status, 0);
    EXPECT_EQ(read_file(dir / "x.out"), read_file(same / "x.out"));
  }
}

// At a terminal every progress row is shown, and a problem is shown there
// alone: nothing goes to standard error beside it.
TEST(TerminalRuns, EveryProgressRowAndEachProblemOnce) {
  if (find_program("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  temp_dir dir;
  std::string big;
  for (int i = 0; i < 1000; ++i) big += "line " + std::to_string(i) + "\n";
  write_file(dir / "big.ps", big);
  tmux_pane pane(dir.path, ruvek + " big 2>err; " + ruvek + " nosuch 2>>err; echo \"status $?\" > st");
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(file_line_appears(dir / "st")) << pane.shown();
  const std::string shown = pane.shown();
  // A row before the first record and before every 50 after, and the last.
  EXPECT_GE(count_of(shown, "Input line:"), 1000u / 50 + 1) << shown;
  EXPECT_NE(shown.find("Unable to open nosuch.ps"), std::string::npos) << shown;
  EXPECT_EQ(read_file(dir / "err"), "");
  EXPECT_EQ(read_file(dir / "st"), "status 1\n");
}
