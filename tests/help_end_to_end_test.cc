// The built ruvek answering its help requests: in a real terminal (tmux) at
// several sizes, resized, stopped and continued, with TERM=dumb; and with
// its output going to a pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "help/help_texts.h"
#include "help/help_viewer.h"
#include "support/console_capture.h"
#include "support/run_binary.h"
#include "support/spawn_ruvek.h"
#include "support/text_lines.h"

namespace {

std::string rstrip(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string output_of(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// A tmux server of its own on a private socket, killed with the object.
class tmux_server {
 public:
  explicit tmux_server(const std::string& dir)
      : socket_("ruvek_test_" + std::to_string(getpid()) + "_" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())),
        dir_(dir) {}
  ~tmux_server() {
    // The server leaves its socket behind.
    std::string socket_path = tmux("display-message -p '#{socket_path}'");
    while (!socket_path.empty() && socket_path.back() == '\n') socket_path.pop_back();
    tmux("kill-server");
    if (!socket_path.empty()) unlink(socket_path.c_str());
  }
  tmux_server(const tmux_server&) = delete;
  tmux_server& operator=(const tmux_server&) = delete;

  std::string tmux(const std::string& args) const {
    return output_of("env -u TMUX tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }
  // Starts the session running command in a window cols x rows.
  void start(const std::string& command, int cols, int rows) {
    rows_ = rows;
    tmux("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " +
         std::to_string(rows) + " -s t " + quoted(command));
  }
  void resize(int cols, int rows) {
    rows_ = rows;
    tmux("resize-window -t t -x " + std::to_string(cols) + " -y " + std::to_string(rows));
  }
  // The rows of the pane, trailing blanks removed.
  std::vector<std::string> screen() const {
    std::vector<std::string> rows = lines_of(tmux("capture-pane -p -t t"));
    rows.resize(static_cast<std::size_t>(rows_));
    for (std::string& r : rows) r = rstrip(r);
    return rows;
  }
  // The rows scrolled off the top, then the screen's.
  std::vector<std::string> history() const {
    std::vector<std::string> rows = lines_of(tmux("capture-pane -p -S - -E - -t t"));
    for (std::string& r : rows) r = rstrip(r);
    return rows;
  }
  std::string pane_tty() const {
    std::string tty = tmux("display-message -p -t t '#{pane_tty}'");
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    return tty;
  }
  bool cursor_shown() const {
    return tmux("display-message -p -t t '#{cursor_flag}'").substr(0, 1) == "1";
  }
  std::vector<std::string> screen_with_colours() const {
    return lines_of(tmux("capture-pane -p -e -t t"));
  }
  // Cursor column and row, from 0.
  std::pair<int, int> cursor() const {
    int x = -1, y = -1;
    std::sscanf(tmux("display-message -p -t t '#{cursor_x} #{cursor_y}'").c_str(),
                "%d %d", &x, &y);
    return {x, y};
  }
  void keys(const std::string& names) const { tmux("send-keys -t t " + names); }
  std::string whole_file(const std::string& name) const {
    return read_file(dir_ + "/" + name);
  }
  std::string file(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name);
    std::string text;
    std::getline(in, text);
    return text;
  }
  bool has_file(const std::string& name) const {
    return access((dir_ + "/" + name).c_str(), F_OK) == 0;
  }

 private:
  std::string socket_, dir_;
  int rows_ = 25;
};

// Waits up to ten seconds for the condition.
bool soon(const std::function<bool()>& condition) {
  for (int i = 0; i < 200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

bool shows_help(const std::vector<std::string>& rows) {
  for (const std::string& r : rows)
    if (r.find("End of Help") != std::string::npos ||
        r.find("Quit: Q Esc") != std::string::npos)
      return true;
  return false;
}

#define NEEDS_TMUX()                                                          \
  if (system("command -v tmux >/dev/null 2>&1") != 0)                         \
  GTEST_SKIP() << "tmux is not installed; the terminal test needs it"

// The script's first lines: a helper that makes files appear whole, so
// that their presence means they are done.
std::string script_start(const temp_dir& dir) {
  return "cd " + quoted(dir.path) + "\n" +
         "put() { cat > \"$1.part\"; mv \"$1.part\" \"$1\"; }\n";
}

const std::vector<std::string>& help_lines() {
  static const std::vector<std::string> lines = lines_of(help_text);
  return lines;
}

// The viewer's screen rows x cols with line top first and every line
// shifted left by shift columns, trailing blanks removed.
std::vector<std::string> viewer_screen(int rows, int cols, int top, int shift) {
  const std::vector<std::string>& help = help_lines();
  std::vector<std::string> screen;
  screen.push_back(std::string((cols - 12) / 2, ' ') + "*   Help   *");
  for (int i = top; i < top + rows - 2; ++i) {
    const std::string line = i < static_cast<int>(help.size()) ? help[i] : "";
    const std::string part =
        static_cast<int>(line.size()) > shift ? line.substr(shift, cols - 2) : "";
    screen.push_back(rstrip(" " + part));
  }
  const std::string legend = viewer_legend(cols, 76 > cols - 2);
  screen.push_back(std::string((cols - static_cast<int>(legend.size())) / 2, ' ') + legend);
  return screen;
}

TEST(HelpInTerminal, ViewerShowsScrollsAndGivesTheScreenBack) {
  NEEDS_TMUX();
  temp_dir dir;
  ASSERT_FALSE(dir.path.empty());
  // The shell shows two lines, waits with echo off (so Enter leaves the
  // screen as it is), then runs the help twice: the first time ended with
  // Q, the second with Ctrl-C.
  {
    std::ofstream script(dir / "script.sh");
    script << "cd " << quoted(dir.path) << "\n"
           << "trap true INT\n"
           // Files appear whole, so that their presence means they are done.
           << "put() { cat > \"$1.part\"; mv \"$1.part\" \"$1\"; }\n"
           << "printf 'before one\\nbefore two\\n'\n"
           << "stty -echo\n"
           << "stty -g | put tty_before\n"
           << "read go\n"
           << quoted(RUVEK_BINARY) << " '?'\n"
           << "echo $? | put status_quit\n"
           << "read go\n"
           << quoted(RUVEK_BINARY) << " '?'\n"
           << "echo $? | put status_interrupt\n"
           << "stty -g | put tty_after\n"
           << "read go\n";
  }
  tmux_server tmux(dir.path);
  tmux.tmux("-f /dev/null new-session -d -x 80 -y 25 -s t " +
            quoted("sh " + dir / "script.sh"));
  ASSERT_TRUE(soon([&] { return tmux.has_file("tty_before"); }));
  const std::vector<std::string> before = tmux.screen();
  const auto [before_col, before_row] = tmux.cursor();
  ASSERT_EQ(before[1], "before two");
  ASSERT_EQ(before_col, 0);

  const std::vector<std::string> help = lines_of(help_text);
  const std::string title_row = std::string(34, ' ') + "*   Help   *";
  const std::string legend_row = " " + std::string(key_legend);
  auto text_rows_from = [&](int t) {
    std::vector<std::string> rows;
    for (int i = t; i < t + 23; ++i) rows.push_back(rstrip(" " + help[i]));
    return rows;
  };
  auto text_rows_of = [](const std::vector<std::string>& screen) {
    return std::vector<std::string>(screen.begin() + 1, screen.begin() + 24);
  };

  tmux.keys("Enter");
  ASSERT_TRUE(soon([&] { return tmux.screen()[0] == title_row; }));
  std::vector<std::string> shown = tmux.screen();
  EXPECT_EQ(shown[24], legend_row);
  EXPECT_EQ(text_rows_of(shown), text_rows_from(0));
  const std::vector<std::string> coloured = tmux.screen_with_colours();
  ASSERT_GE(coloured.size(), 2u);
  EXPECT_NE(coloured[0].find("41m"), std::string::npos) << coloured[0];
  EXPECT_NE(coloured[1].find("47m"), std::string::npos) << coloured[1];

  tmux.keys("End");
  const int last_top = static_cast<int>(help.size()) - 23;
  EXPECT_TRUE(soon([&] { return text_rows_of(tmux.screen()) == text_rows_from(last_top); }));
  shown = tmux.screen();
  EXPECT_EQ(shown[0], title_row);
  EXPECT_EQ(shown[24], legend_row);

  // Q gives back the screen the viewer found: what the shell showed, and
  // below it the title box that the run drew before the help.
  tmux.keys("Q");
  ASSERT_TRUE(soon([&] { return tmux.has_file("status_quit"); }));
  EXPECT_EQ(tmux.file("status_quit"), "0");  // a help request answered
  const std::vector<std::string> after = tmux.screen();
  for (int r = 0; r < before_row; ++r) EXPECT_EQ(after[r], before[r]) << "row " << r;
  EXPECT_EQ(after[before_row], "");
  EXPECT_NE(after[before_row + 2].find("Ruvek  2.73"), std::string::npos);
  for (int r = before_row + 4; r < 25; ++r) EXPECT_EQ(after[r], "") << "row " << r;
  EXPECT_EQ(tmux.cursor(), std::make_pair(0, before_row + 4));
  EXPECT_FALSE(shows_help(after));

  // Ctrl-C in the viewer gives back the screen and the terminal's mode too.
  tmux.keys("Enter");
  ASSERT_TRUE(soon([&] { return tmux.screen()[0] == title_row; }));
  tmux.keys("C-c");
  ASSERT_TRUE(soon([&] { return tmux.has_file("tty_after"); }));
  EXPECT_EQ(tmux.file("status_interrupt"), "130");
  EXPECT_EQ(tmux.file("tty_after"), tmux.file("tty_before"));
  const std::vector<std::string> interrupted = tmux.screen();
  for (int r = 0; r < before_row + 4; ++r)
    EXPECT_EQ(interrupted[r], after[r]) << "row " << r;
  EXPECT_NE(interrupted[before_row + 6].find("Ruvek  2.73"), std::string::npos);
  EXPECT_EQ(tmux.cursor(), std::make_pair(0, before_row + 8));
  EXPECT_FALSE(shows_help(interrupted));
}

TEST(HelpInTerminal, ViewerFollowsTheWindowSizeMovesSidewaysAndRepaints) {
  NEEDS_TMUX();
  temp_dir dir;
  {
    std::ofstream script(dir / "script.sh");
    script << script_start(dir) << "stty -echo\n"
           << "stty -g | put tty_before\n"
           << "read go\n"
           << quoted(RUVEK_BINARY) << " '?'\n"
           << "echo $? | put status\n"
           << "stty -g | put tty_after\n"
           << "read go\n";
  }
  tmux_server tmux(dir.path);
  tmux.start("sh " + dir / "script.sh", 80, 24);
  ASSERT_TRUE(soon([&] { return tmux.has_file("tty_before"); }));
  tmux.keys("Enter");
  ASSERT_TRUE(soon([&] { return tmux.screen() == viewer_screen(24, 80, 0, 0); }));
  const int lines = static_cast<int>(help_lines().size());

  // Each step: a key or a new size, then the screen it gives.
  struct step {
    const char* keys;  // nullptr for a new size
    int cols, rows, top, shift;
  };
  const step steps[] = {
      {"PgDn", 80, 24, 22, 0},
      {nullptr, 60, 20, 22, 0},
      {"Down", 60, 20, 23, 0},
      {nullptr, 100, 30, 23, 0},
      {nullptr, 40, 10, 23, 0},
      {"Right", 40, 10, 23, 19},
      {"Right", 40, 10, 23, 38},  // the widest line's end: 76 - 38
      {"Right", 40, 10, 23, 38},
      {"Left", 40, 10, 23, 19},
      {"PgUp", 40, 10, 15, 19},
      {nullptr, 20, 5, 15, 19},
      {"Left", 20, 5, 15, 10},
      {"Up", 20, 5, 14, 10},
      // Nothing is cut any more; 38 rows from line 14 fit the text.
      {nullptr, 120, 40, std::min(14, lines - 38), 0},
      {"End", 120, 40, lines - 38, 0},
      // The top line can stay: 23 rows from it are all text.
      {nullptr, 80, 25, lines - 38, 0},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(std::string(s.keys ? s.keys : "resize") + " to " +
                 std::to_string(s.cols) + "x" + std::to_string(s.rows));
    if (s.keys)
      tmux.keys(s.keys);
    else
      tmux.resize(s.cols, s.rows);
    const std::vector<std::string> want = viewer_screen(s.rows, s.cols, s.top, s.shift);
    EXPECT_TRUE(soon([&] { return tmux.screen() == want; }))
        << testing::PrintToString(tmux.screen());
  }

  // Another program writes on the terminal; Ctrl-L draws the viewer again.
  const std::vector<std::string> want = viewer_screen(25, 80, lines - 38, 0);
  {
    std::ofstream tty(tmux.pane_tty());
    tty << "GARBAGE\nMORE GARBAGE\n" << std::flush;
  }
  ASSERT_TRUE(soon([&] { return tmux.screen() != want; }));
  tmux.keys("C-l");
  EXPECT_TRUE(soon([&] { return tmux.screen() == want; }))
      << testing::PrintToString(tmux.screen());

  tmux.keys("q");
  ASSERT_TRUE(soon([&] { return tmux.has_file("tty_after"); }));
  EXPECT_EQ(tmux.file("status"), "0");
  EXPECT_EQ(tmux.file("tty_after"), tmux.file("tty_before"));
  const std::vector<std::string> after = tmux.screen();
  EXPECT_FALSE(shows_help(after));
  EXPECT_NE(std::find_if(after.begin(), after.end(),
                         [](const std::string& r) {
                           return r.find("Ruvek  2.73") != std::string::npos;
                         }),
            after.end());
  EXPECT_TRUE(tmux.cursor_shown());
}

TEST(HelpInTerminal, CtrlZGivesTheTerminalBackAndTheJobComesBackRedrawn) {
  NEEDS_TMUX();
  temp_dir dir;
  {
    // Job control as in an interactive shell: the stopped job hands the
    // terminal back to the script, which continues it with fg.
    std::ofstream script(dir / "script.sh");
    script << "set -m\n"
           << script_start(dir) << "printf 'before one\\n'\n"
           << "stty -echo\n"
           << "stty -g | put tty_before\n"
           << "read go\n"
           << quoted(RUVEK_BINARY) << " '?'\n"
           << "echo $? | put status_stopped\n"
           << "stty -g | put tty_stopped\n"
           << "read go\n"
           << "fg >/dev/null\n"
           << "echo $? | put status_end\n"
           << "stty -g | put tty_after\n"
           << "read go\n";
  }
  tmux_server tmux(dir.path);
  tmux.start("sh " + dir / "script.sh", 80, 25);
  ASSERT_TRUE(soon([&] { return tmux.has_file("tty_before"); }));
  tmux.keys("Enter");
  ASSERT_TRUE(soon([&] { return tmux.screen() == viewer_screen(25, 80, 0, 0); }));
  tmux.keys("PgDn");
  ASSERT_TRUE(soon([&] { return tmux.screen() == viewer_screen(25, 80, 23, 0); }));

  tmux.keys("C-z");
  ASSERT_TRUE(soon([&] { return tmux.has_file("tty_stopped"); }));
  EXPECT_EQ(tmux.file("status_stopped"), "148");  // stopped by SIGTSTP
  EXPECT_EQ(tmux.file("tty_stopped"), tmux.file("tty_before"));
  const std::vector<std::string> stopped = tmux.screen();
  EXPECT_EQ(stopped[0], "before one") << testing::PrintToString(stopped);
  EXPECT_FALSE(shows_help(stopped));
  EXPECT_TRUE(tmux.cursor_shown());

  // A new size while stopped; continued, the viewer draws itself for it.
  tmux.resize(60, 20);
  tmux.keys("Enter");
  EXPECT_TRUE(soon([&] { return tmux.screen() == viewer_screen(20, 60, 23, 0); }))
      << testing::PrintToString(tmux.screen());
  tmux.keys("Down");
  EXPECT_TRUE(soon([&] { return tmux.screen() == viewer_screen(20, 60, 24, 0); }));
  tmux.keys("q");
  ASSERT_TRUE(soon([&] { return tmux.has_file("tty_after"); }));
  EXPECT_EQ(tmux.file("status_end"), "0");
  EXPECT_EQ(tmux.file("tty_after"), tmux.file("tty_before"));
  // The smaller window may have pushed the first row into the history.
  const std::vector<std::string> history = tmux.history();
  EXPECT_NE(std::find(history.begin(), history.end(), "before one"), history.end());
  EXPECT_FALSE(shows_help(history));
  EXPECT_TRUE(tmux.cursor_shown());
}

// The rows the pager's pages fill on a screen cols wide, rows high: each
// page's lines, a line wider than the screen in the rows it takes, then
// empty rows up to the row above the prompt.
std::vector<std::vector<std::string>> pager_pages(int cols, int rows) {
  std::vector<std::vector<std::string>> pages;
  std::vector<std::string> page;
  for (const std::string& line : help_lines()) {
    std::vector<std::string> taken;
    for (std::size_t at = 0; at == 0 || at < line.size(); at += cols)
      taken.push_back(rstrip(line.substr(at, cols)));
    if (!page.empty() && page.size() + taken.size() > static_cast<std::size_t>(rows - 1)) {
      page.resize(rows - 1);
      pages.push_back(page);
      page.clear();
    }
    page.insert(page.end(), taken.begin(), taken.end());
  }
  page.resize(rows - 1);
  pages.push_back(page);
  return pages;
}

TEST(HelpInTerminal, OnADumbTerminalThePagerPagesIntoTheScrollbackKeepingTypeAhead) {
  NEEDS_TMUX();
  for (const auto& [cols, rows] : {std::pair{80, 24}, std::pair{80, 25}, std::pair{100, 30},
                                   std::pair{50, 16}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    temp_dir dir;
    {
      std::ofstream script(dir / "script.sh");
      script << script_start(dir) << "stty -echo\n"
             << "stty -g | put tty_before\n"
             << "read go\n"
             << "TERM=dumb " << quoted(RUVEK_BINARY) << " '?'\n"
             << "echo $? | put status\n"
             << "stty -g | put tty_after\n"
             << "read go\n";
    }
    tmux_server tmux(dir.path);
    tmux.start("sh " + dir / "script.sh", cols, rows);
    ASSERT_TRUE(soon([&] { return tmux.has_file("tty_before"); }));
    tmux.tmux("pipe-pane -t t -o " + quoted("cat >> " + dir / "sent"));
    const std::vector<std::vector<std::string>> pages = pager_pages(cols, rows);
    ASSERT_GE(pages.size(), 4u);
    auto shows_page = [&](std::size_t k) {
      std::vector<std::string> s = tmux.screen();
      const std::string prompt = s.back();
      s.pop_back();
      return s == pages[k] && (prompt == "<*>Press any key (q to quit)" ||
                               prompt == "< >Press any key (q to quit)");
    };
    // Two keys typed ahead of the pager: each goes on by one page.
    tmux.keys("Enter Space Space");
    EXPECT_TRUE(soon([&] { return shows_page(2); })) << testing::PrintToString(tmux.screen());
    tmux.keys("x");
    EXPECT_TRUE(soon([&] { return shows_page(3); })) << testing::PrintToString(tmux.screen());
    tmux.keys("q");
    ASSERT_TRUE(soon([&] { return tmux.has_file("tty_after"); }));
    EXPECT_EQ(tmux.file("status"), "0");
    EXPECT_EQ(tmux.file("tty_after"), tmux.file("tty_before"));

    // Every page scrolled into the history, one after the other; the
    // erased prompt's row took the next page's first line.
    std::vector<std::string> shown;
    for (std::size_t k = 0; k <= 3; ++k)
      shown.insert(shown.end(), pages[k].begin(), pages[k].end());
    const std::vector<std::string> history = tmux.history();
    EXPECT_NE(std::search(history.begin(), history.end(), shown.begin(), shown.end()),
              history.end());
    // Not one control sequence: any terminal can show it.
    ASSERT_TRUE(soon([&] {
      return tmux.whole_file("sent").find(help_lines()[30]) != std::string::npos;
    }));
    EXPECT_EQ(tmux.whole_file("sent").find('\x1b'), std::string::npos);
  }
}

TEST(HelpThroughAPipe, QuestionMarkWritesTheTextUnpaged) {
  temp_dir dir;
  const run_result r = run_ruvek(dir.path, {"?"});
  EXPECT_EQ(r.status, 0);
  ASSERT_GE(r.console.size(), std::string(help_text).size());
  EXPECT_EQ(r.console.substr(r.console.size() - std::string(help_text).size()), help_text);
  EXPECT_EQ(r.console.find('\x1b'), std::string::npos);
  EXPECT_EQ(read_file(dir / "help"), "");
}

TEST(HelpThroughAPipe, DoubleQuestionMarkWritesTheHelpFile) {
  temp_dir dir;
  const run_result r = run_ruvek(dir.path, {"??"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "help"), help_text);
  const std::string status_lines = "\n\rWriting file \"help\"..." + std::string(57, ' ') +
                                   "\r\n\rDone" + std::string(75, ' ') + "\r\n";
  ASSERT_GE(r.console.size(), status_lines.size());
  EXPECT_EQ(r.console.substr(r.console.size() - status_lines.size()), status_lines);
}

}  // namespace

namespace {

TEST(HelpInTerminal, EverySignalThatEndsTheViewerGivesTheTerminalBack) {
  if (system("command -v tmux >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux is not installed; the terminal test needs it";
  temp_dir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::vector<std::pair<std::string, int>> signals = {
      {"USR1", SIGUSR1}, {"USR2", SIGUSR2}, {"ALRM", SIGALRM},
      {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF}, {"TERM", SIGTERM}};
  {
    // The viewer runs in the background on the terminal, so that the shell
    // can tell its process id.
    std::ofstream script(dir / "script.sh");
    script << "cd " << quoted(dir.path) << "\n"
           << "put() { cat > \"$1.part\"; mv \"$1.part\" \"$1\"; }\n"
           << "stty -g | put tty_before\n"
           << "for s in";
    for (const auto& [s, number] : signals) script << " " << s;
    script << "; do\n"
           << "  read go\n"
           << "  " << quoted(RUVEK_BINARY) << " '?' </dev/tty & pid=$!\n"
           << "  echo $pid | put pid_$s\n"
           << "  wait $pid; echo $? | put status_$s\n"
           << "  stty -g | put tty_$s\n"
           << "done\n"
           << "read go\n";
  }
  tmux_server tmux(dir.path);
  tmux.tmux("-f /dev/null new-session -d -x 80 -y 25 -s t " +
            quoted("sh " + dir / "script.sh"));
  ASSERT_TRUE(soon([&] { return tmux.has_file("tty_before"); }));
  const std::string title_row = std::string(34, ' ') + "*   Help   *";
  for (const auto& [s, number] : signals) {
    tmux.keys("Enter");
    // clang 14 cannot capture a structured binding.
    const std::string& name = s;
    ASSERT_TRUE(soon([&] { return tmux.has_file("pid_" + name); })) << s;
    ASSERT_TRUE(soon([&] { return tmux.screen()[0] == title_row; })) << s;
    ASSERT_EQ(kill(std::stoi(tmux.file("pid_" + s)), number), 0) << s;
    ASSERT_TRUE(soon([&] { return tmux.has_file("tty_" + name); })) << s;
    EXPECT_EQ(tmux.file("tty_" + s), tmux.file("tty_before")) << s;
    EXPECT_EQ(tmux.file("status_" + s), std::to_string(128 + number)) << s;
    EXPECT_FALSE(shows_help(tmux.screen())) << s;
  }
}

TEST(HelpThroughAPipe, AFailedWriteOfTheHelpFileIsReported) {
  const std::string failed = "\a\rError writing to help!  Disk full?" +
                             std::string(45, ' ') + "\r\n";
  {
    // The help file a link to a full device.
    temp_dir dir;
    ASSERT_EQ(symlink("/dev/full", (dir / "help").c_str()), 0);
    const run_result r = run_ruvek(dir.path, {"??"});
    EXPECT_EQ(r.status, 1);
    ASSERT_GE(r.console.size(), failed.size());
    EXPECT_EQ(r.console.substr(r.console.size() - failed.size()), failed);
    EXPECT_EQ(r.console.find("Done"), std::string::npos);
  }
  {
    // A disk that fills up: an earlier help file stays as it was.
    temp_dir dir;
    write_file(dir / "help", "earlier help");
    spawn_options o;
    o.dir = dir.path;
    o.args = {"??"};
    o.file_size_limit = 1000;
    o.ignore_sigxfsz = true;
    const ended e = run_ruvek_with(o);
    EXPECT_EQ(e.status, 1);
    ASSERT_GE(e.console.size(), failed.size());
    EXPECT_EQ(e.console.substr(e.console.size() - failed.size()), failed);
    EXPECT_EQ(read_file(dir / "help"), "earlier help");
    EXPECT_TRUE(names_starting(dir.path, ".ruvek-").empty());
  }
}

}  // namespace
