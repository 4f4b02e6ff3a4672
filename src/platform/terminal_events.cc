#include "platform/terminal_events.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/terminal_mode.h"

namespace {

// Globals: the signal handlers use them.
volatile std::sig_atomic_t resized_flag = 0;
volatile std::sig_atomic_t continued_flag = 0;
int pipe_ends[2] = {-1, -1};
bool installed = false;

void wake_reader() {
  const char byte = 0;
  // A full pipe is awake already.
  [[maybe_unused]] const ssize_t n = write(pipe_ends[1], &byte, 1);
}

void on_resize(int) {
  const int saved_errno = errno;
  resized_flag = 1;
  wake_reader();
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  continued_flag = 1;
  wake_reader();
  errno = saved_errno;
}

void set_handler(int sig, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

void on_stop(int sig) {
  const int saved_errno = errno;
  give_back_terminal();
  // Stop as the signal would have stopped the program without us: the
  // default action, which the block on the signal holds off until the
  // handler ends.
  set_handler(sig, SIG_DFL, 0);
  raise(sig);
  sigset_t this_one;
  sigemptyset(&this_one);
  sigaddset(&this_one, sig);
  sigprocmask(SIG_UNBLOCK, &this_one, nullptr);
  // Here the program goes on (or never stopped: a stop signal for a
  // process group without a parent shell is dropped).
  sigprocmask(SIG_BLOCK, &this_one, nullptr);
  set_handler(sig, on_stop, SA_RESTART);
  continued_flag = 1;
  wake_reader();
  errno = saved_errno;
}

bool ignored(int sig) {
  struct sigaction current;
  return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void watch_terminal_events() {
  if (installed) return;
  installed = true;
  if (pipe(pipe_ends) != 0) {
    pipe_ends[0] = pipe_ends[1] = -1;
    return;
  }
  for (int end : pipe_ends) {
    fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  set_handler(SIGWINCH, on_resize, SA_RESTART);
  set_handler(SIGCONT, on_continue, SA_RESTART);
  // A stop that was ignored when the program started (no job control)
  // stays ignored. A stop for touching the terminal from the background
  // keeps its default: the terminal is not this program's to give back then.
  if (!ignored(SIGTSTP)) set_handler(SIGTSTP, on_stop, SA_RESTART);
}

int terminal_events_fd() { return pipe_ends[0]; }

void take_terminal_events(int& resized, int& continued) {
  char bytes[64];
  if (pipe_ends[0] >= 0)
    while (read(pipe_ends[0], bytes, sizeof bytes) > 0) {
    }
  resized = resized_flag;
  resized_flag = 0;
  continued = continued_flag;
  continued_flag = 0;
}
