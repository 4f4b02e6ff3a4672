// The built ruvek answering its help requests: in a real terminal (tmux),
// and with its output going to a pipe.
#include <gtest/gtest.h>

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
  // The 25 rows of the pane, trailing blanks removed.
  std::vector<std::string> screen() const {
    std::vector<std::string> rows = lines_of(tmux("capture-pane -p -t t"));
    rows.resize(25);
    for (std::string& r : rows) r = rstrip(r);
    return rows;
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

TEST(HelpInTerminal, ViewerShowsScrollsAndGivesTheScreenBack) {
  if (system("command -v tmux >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux is not installed; the terminal test needs it";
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
  EXPECT_EQ(tmux.file("status_quit"), "1");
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

TEST(HelpThroughAPipe, QuestionMarkWritesTheTextPlainly) {
  temp_dir dir;
  const run_result r = run_ruvek(dir.path, {"?"});
  EXPECT_EQ(r.status, 1);
  ASSERT_GE(r.console.size(), std::string(help_text).size());
  EXPECT_EQ(r.console.substr(r.console.size() - std::string(help_text).size()), help_text);
  EXPECT_EQ(r.console.find('\x1b'), std::string::npos);
  EXPECT_EQ(read_file(dir / "help"), "");
}

TEST(HelpThroughAPipe, DoubleQuestionMarkWritesTheHelpFile) {
  temp_dir dir;
  const run_result r = run_ruvek(dir.path, {"??"});
  EXPECT_EQ(r.status, 1);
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
    ASSERT_TRUE(soon([&] { return tmux.has_file("pid_" + s); })) << s;
    ASSERT_TRUE(soon([&] { return tmux.screen()[0] == title_row; })) << s;
    ASSERT_EQ(kill(std::stoi(tmux.file("pid_" + s)), number), 0) << s;
    ASSERT_TRUE(soon([&] { return tmux.has_file("tty_" + s); })) << s;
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
