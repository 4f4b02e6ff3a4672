#include "platform/terminal_console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "help/line_pager.h"
#include "platform/console_out.h"
#include "platform/terminal_mode.h"

namespace {

// A pseudo-terminal: the console works on the slave side, the test plays
// the user's terminal on the master side.
class TerminalConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    struct winsize ws = {};
    ws.ws_row = 30;
    ws.ws_col = 100;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    out_ = fdopen(dup(slave_), "w");
    ASSERT_NE(out_, nullptr);
    set_console_out(out_);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  void TearDown() override {
    give_back_terminal();
    set_console_out(nullptr);
    std::fclose(out_);
    close(slave_);
    close(master_);
  }

  void type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  // What the console has sent so far.
  std::string sent() {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;) text.append(buf, n);
    return text;
  }
  bool same_mode(const struct termios& a, const struct termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
           a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
  }

  int master_ = -1, slave_ = -1;
  std::FILE* out_ = nullptr;
  struct termios before_;
};

TEST_F(TerminalConsole, ReadsKeysRawAndGivesTheModeBack) {
  terminal_console t(slave_);
  type("q\x1b[6~\x1b[A");
  EXPECT_EQ(t.read_key(), 'q');
  struct termios raw;
  ASSERT_EQ(tcgetattr(slave_, &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(raw.c_lflag & ISIG, before_.c_lflag & ISIG);
  EXPECT_EQ(t.read_key(), 0);
  EXPECT_EQ(t.read_key(), 81);
  EXPECT_EQ(t.key_waiting(), 1);
  EXPECT_EQ(t.read_key(), 0);
  EXPECT_EQ(t.read_key(), 72);
  EXPECT_EQ(t.key_waiting(), 0);
  // A lone Esc, with nothing after it, is read as the Esc key.
  type("\x1b");
  EXPECT_EQ(t.read_key(), 27);
  // Enter arrives as CR, not translated.
  type("\r");
  EXPECT_EQ(t.read_key(), 13);
  t.release();
  struct termios after;
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(same_mode(after, before_));
}

TEST_F(TerminalConsole, LearnsSizeAndCursorFromTheTerminalKeepingTypeAhead) {
  terminal_console t(slave_);
  // The answer to the position query, behind a key typed ahead.
  type("x\x1b[7;9R");
  const screen_query q = t.query_screen();
  EXPECT_EQ(q.rows, 30);
  EXPECT_EQ(q.cols, 100);
  EXPECT_EQ(q.cursor_row, 7);
  EXPECT_EQ(q.cursor_col, 9);
  EXPECT_NE(sent().find("\x1b[6n"), std::string::npos);
  EXPECT_EQ(t.read_key(), 'x');
  t.release();
}

TEST_F(TerminalConsole, DrawsOnTheAlternateScreenAndLeavesItOnRestore) {
  terminal_console t(slave_);
  std::vector<char> saved(30 * 100 * 2);
  ASSERT_EQ(t.save_rect(1, 1, 100, 30, saved.data()), 1);
  t.set_cursor_shape(cursor_hidden);
  t.set_window(3, 2, 5, 2);
  t.set_text_colour(colour_white);
  t.set_back_colour(colour_red);
  t.place_cursor(2, 1);
  for (char c : std::string("abc")) t.put_char(c);
  t.key_waiting();  // output goes out before any wait
  const std::string drawn = sent();
  EXPECT_EQ(drawn.find("\x1b[?1049h"), 0u);
  EXPECT_NE(drawn.find("\x1b[?25l"), std::string::npos);
  // Cut at the window's edge: "c" is never sent.
  EXPECT_NE(drawn.find("\x1b[2;4H\x1b[0;97;41mab"), std::string::npos);
  EXPECT_EQ(drawn.find('c'), std::string::npos);

  t.set_window(1, 1, 100, 30);
  ASSERT_EQ(t.restore_rect(1, 1, 100, 30, saved.data()), 1);
  t.set_cursor_shape(cursor_normal);
  t.release();
  const std::string back = sent();
  EXPECT_NE(back.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(back.find("\x1b[?25h"), std::string::npos);
  // Nothing is drawn on the user's screen after it came back.
  EXPECT_EQ(back.find("\x1b[", back.find("\x1b[?1049l") + 1) ,
            back.find("\x1b[?25h"));
}

TEST_F(TerminalConsole, ASignalGivesTheTerminalBackBeforeTheProgramEnds) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    // A signal this process was started ignoring (nohup) stays ignored.
    struct sigaction current;
    sigaction(sig, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      terminal_console t(slave_);
      std::vector<char> saved(30 * 100 * 2);
      t.save_rect(1, 1, 100, 30, saved.data());
      t.set_cursor_shape(cursor_hidden);
      t.key_waiting();
      raise(sig);
      _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, sig);
    struct termios after;
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_TRUE(same_mode(after, before_));
    const std::string out = sent();
    const std::size_t left = out.find("\x1b[?1049l");
    EXPECT_NE(left, std::string::npos);
    EXPECT_NE(out.find("\x1b[?25h", left), std::string::npos);
  }
}

TEST_F(TerminalConsole, OnTheMainScreenTextGoesOutAsItStands) {
  terminal_console t(slave_);
  t.write_text("one\r\ntwo\x1b\n");
  t.set_cursor_shape(cursor_hidden);
  t.set_cursor_shape(cursor_normal);
  t.release();
  // The terminal turns LF into CR LF; a control byte shows as '?'.
  EXPECT_EQ(sent(), "one\r\r\ntwo?\r\n\x1b[?25l\x1b[?25h");
}

TEST_F(TerminalConsole, ANewWindowSizeIsReadAsARedraw) {
  terminal_console t(slave_);
  std::vector<char> saved(30 * 100 * 2);
  ASSERT_EQ(t.save_rect(1, 1, 100, 30, saved.data()), 1);
  t.place_cursor(1, 1);
  t.put_char('A');
  type("k");
  EXPECT_EQ(t.read_key(), 'k');
  sent();
  struct winsize ws = {};
  ws.ws_row = 20;
  ws.ws_col = 60;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
  // The terminal is not this process's own: the signal does not come by
  // itself.
  raise(SIGWINCH);
  EXPECT_EQ(t.read_key(), key_redraw);
  type("\x1b[4;5R");
  const screen_query q = t.query_screen();
  EXPECT_EQ(q.rows, 20);
  EXPECT_EQ(q.cols, 60);
  // What the terminal shows is not known after the change: a cell drawn
  // as it was before is sent again.
  t.set_window(1, 1, 60, 20);
  t.place_cursor(1, 1);
  t.put_char('A');
  t.key_waiting();
  EXPECT_NE(sent().find("\x1b[1;1H\x1b[0mA"), std::string::npos);
  // Leaving restores the screen saved on entry, at whatever size.
  ASSERT_EQ(t.restore_rect(1, 1, 100, 30, saved.data()), 1);
  t.release();
  EXPECT_NE(sent().find("\x1b[2J\x1b[?1049l"), std::string::npos);
}

TEST_F(TerminalConsole, RepaintSendsEveryCellAgain) {
  terminal_console t(slave_);
  std::vector<char> saved(30 * 100 * 2);
  ASSERT_EQ(t.save_rect(1, 1, 100, 30, saved.data()), 1);
  t.set_cursor_shape(cursor_hidden);
  t.place_cursor(50, 30);
  t.put_char('Z');
  t.key_waiting();
  sent();
  t.repaint();
  t.key_waiting();
  const std::string again = sent();
  EXPECT_NE(again.find("\x1b[?25l"), std::string::npos);
  EXPECT_NE(again.find("\x1b[1;1H\x1b[0m "), std::string::npos);
  EXPECT_NE(again.find("Z"), std::string::npos);
  // Every cell, each a byte of its own.
  EXPECT_GE(again.size(), 3000u);
  t.release();
}

TEST_F(TerminalConsole, AStopGivesTheTerminalBackAndContinuingTakesItAgain) {
  struct sigaction current;
  sigaction(SIGTSTP, nullptr, &current);
  if (current.sa_handler == SIG_IGN) GTEST_SKIP() << "SIGTSTP is ignored here";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A process group of its own, with its parent outside it, may stop.
    setpgid(0, 0);
    terminal_console t(slave_);
    std::vector<char> saved(30 * 100 * 2);
    t.save_rect(1, 1, 100, 30, saved.data());
    t.set_cursor_shape(cursor_hidden);
    t.key_waiting();
    raise(SIGTSTP);
    // Going on: the screen has to be drawn again, in raw mode.
    int bits = t.read_key() == key_redraw;
    struct termios mode;
    tcgetattr(slave_, &mode);
    bits |= ((mode.c_lflag & ICANON) == 0) << 1;
    t.restore_rect(1, 1, 100, 30, saved.data());
    t.release();
    _exit(bits);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
  struct termios stopped;
  ASSERT_EQ(tcgetattr(slave_, &stopped), 0);
  EXPECT_TRUE(same_mode(stopped, before_));
  const std::string given_back = sent();
  const std::size_t left = given_back.find("\x1b[?1049l");
  EXPECT_NE(left, std::string::npos);
  EXPECT_NE(given_back.find("\x1b[?25h", left), std::string::npos);
  ASSERT_EQ(kill(child, SIGCONT), 0);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  const std::string back = sent();
  const std::size_t entered = back.find("\x1b[?1049h");
  EXPECT_NE(entered, std::string::npos);
  EXPECT_NE(back.find("\x1b[?25l", entered), std::string::npos);
  struct termios after;
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(same_mode(after, before_));
}

TEST_F(TerminalConsole, OnADumbTerminalThePagerSendsNoControlSequence) {
  // Keys typed before the pager takes the terminal, not echoed: each shows
  // a page.
  struct termios quiet = before_;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &quiet), 0);
  type("  q");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();
    const int tty = open(ptsname(master_), O_RDWR);
    set_console_out(fdopen(tty, "w"));
    setenv("TERM", "dumb", 1);
    terminal_console t(tty);
    set_console(&t);
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
    line_pager(text.c_str());
    std::fflush(console_out());
    _exit(0);
  }
  std::string out;
  int status = 0;
  // Read while the child writes, so that the terminal's buffer never fills.
  while (waitpid(child, &status, WNOHANG) == 0) {
    out += sent();
    usleep(1000);
  }
  out += sent();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  // 29 lines a page on 30 rows, each ended by CR LF (the terminal adds a
  // CR to the LF); q at the third prompt.
  EXPECT_EQ(out.find("line 0\r\r\nline 1\r\r\n"), 0u) << out.substr(0, 100);
  const std::string prompt = "<*>Press any key (q to quit)";
  const std::string erase = "\r" + std::string(prompt.size(), ' ') + "\r";
  EXPECT_NE(out.find("line 28\r\r\n" + prompt + "\r" + erase + "line 29\r"),
            std::string::npos);
  EXPECT_NE(out.find("line 86\r\r\n" + prompt + "\r" + erase + "\r\n\r\n"),
            std::string::npos);
  EXPECT_EQ(out.find("line 87"), std::string::npos);
}

TEST_F(TerminalConsole, OnlyAForegroundTerminalOnBothSidesIsInteractive) {
  // Not this process's controlling terminal: as if run in the background.
  terminal_console background(slave_);
  EXPECT_EQ(background.interactive(), 0);

  // A child whose controlling terminal it is answers for the other cases,
  // one bit of its exit status each.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();
    const int tty = open(ptsname(master_), O_RDWR);
    std::FILE* tty_out = fdopen(tty, "w");
    set_console_out(tty_out);
    terminal_console t(tty);
    int bits = 0;
    // Any terminal interacts; only one that TERM names places the cursor.
    setenv("TERM", "xterm", 1);
    bits |= (t.interactive() && t.addressable()) << 0;
    setenv("TERM", "dumb", 1);
    bits |= (t.interactive() && !t.addressable()) << 1;
    unsetenv("TERM");
    bits |= (t.interactive() && !t.addressable()) << 2;
    setenv("TERM", "", 1);
    bits |= (t.interactive() && !t.addressable()) << 3;
    setenv("TERM", "xterm", 1);
    set_console_out(std::tmpfile());
    bits |= !t.interactive() << 4;
    set_console_out(tty_out);
    terminal_console from_file(open("/dev/null", O_RDONLY));
    bits |= !from_file.interactive() << 5;
    _exit(bits);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 63);
}

}  // namespace
