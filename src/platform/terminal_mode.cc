#include "platform/terminal_mode.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <termios.h>
#include <unistd.h>

#include "platform/deadly_signals.h"

namespace {

// Globals: the signal handler reads them.
volatile std::sig_atomic_t taken = 0;
volatile std::sig_atomic_t alternate_screen = 0;
volatile std::sig_atomic_t cursor_hidden = 0;
volatile std::sig_atomic_t colours_set = 0;
int input_fd = -1;
int output_fd = -1;
struct termios saved_mode;
bool handlers_installed = false;

void write_all(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = write(output_fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

void on_fatal_signal(int sig) {
  give_back_terminal();
  // The handler was reset on entry: the signal now ends the program as it
  // would have without us.
  std::raise(sig);
}

void install_handlers() {
  handlers_installed = true;
  std::atexit(give_back_terminal);
  // Every signal that would end the program, not only the keyboard's.
  catch_deadly_signals(on_fatal_signal);
}

}  // namespace

bool take_terminal(int in_fd, int out_fd) {
  if (taken) return true;
  struct termios mode;
  if (tcgetattr(in_fd, &mode) != 0) return false;
  input_fd = in_fd;
  output_fd = out_fd;
  saved_mode = mode;
  if (!handlers_installed) install_handlers();
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  // Taken before the mode is set, so that a signal in between undoes it.
  taken = 1;
  if (tcsetattr(in_fd, TCSANOW, &mode) != 0) {
    taken = 0;
    return false;
  }
  return true;
}

void note_alternate_screen(int on) { alternate_screen = on; }

void note_cursor_hidden(int hidden) { cursor_hidden = hidden; }

void note_colours_set(int set) { colours_set = set; }

void give_back_terminal() {
  if (!taken) return;
  if (colours_set || alternate_screen) write_all("\x1b[0m");
  // The alternate screen blanked first, as the console leaves it.
  if (alternate_screen) write_all("\x1b[2J\x1b[?1049l");
  if (cursor_hidden) write_all("\x1b[?25h");
  alternate_screen = 0;
  cursor_hidden = 0;
  colours_set = 0;
  tcsetattr(input_fd, TCSANOW, &saved_mode);
  taken = 0;
}

