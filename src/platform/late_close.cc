#include "platform/late_close.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// This end of the socket the helper reads descriptors from; -1 before the
// first call, -2 when no helper could be started. A process made by fork
// shares its parent's helper: a descriptor sent is the open file itself,
// whoever sends it.
int helper_fd = -1;

// A message of one byte that carries one descriptor, sent or received.
struct fd_message {
  char byte = 0;
  iovec io{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr m{};
  fd_message() {
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
  }
  fd_message(const fd_message&) = delete;  // m points into it
  fd_message& operator=(const fd_message&) = delete;
};

// In the helper: takes descriptors until every process that could send
// one has ended, closing each. Only calls that are safe in a child of a
// process with threads.
[[noreturn]] void run_helper(int from, const sigset_t& was) {
  // The run's handlers, which remove its new files, are not the helper's:
  // signals were held across the fork until they are gone.
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  sigprocmask(SIG_SETMASK, &was, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Nothing of the run's is held open here, its console least of all.
  for (int fd = 0; fd < 3; ++fd) close(fd);
  if (from > 3) close_range(3, static_cast<unsigned>(from) - 1, 0);
  close_range(static_cast<unsigned>(from) + 1, ~0U, 0);
  for (;;) {
    fd_message f;
    const ssize_t n = recvmsg(from, &f.m, MSG_CMSG_CLOEXEC);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(0);
    for (cmsghdr* c = CMSG_FIRSTHDR(&f.m); c; c = CMSG_NXTHDR(&f.m, c))
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
        int fd;
        std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
        close(fd);
      }
  }
}

void start_helper() {
  helper_fd = -2;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
  sigset_t all, was;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &was);
  const pid_t pid = fork();
  if (pid == 0) run_helper(ends[1], was);
  sigprocmask(SIG_SETMASK, &was, nullptr);
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    return;
  }
  helper_fd = ends[0];
}

// Sends fd to the helper without waiting; one it takes no more of (its
// socket full, or the helper gone) is let go by the caller's close alone.
void send_to_helper(int fd) {
  fd_message f;
  cmsghdr* c = CMSG_FIRSTHDR(&f.m);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
  // Not blocked by a helper that has stopped reading, nor ended by SIGPIPE
  // when it has gone.
  while (sendmsg(helper_fd, &f.m, MSG_DONTWAIT | MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

}  // namespace

void close_later(int fd) {
  if (fd < 0) return;
  if (helper_fd == -1) start_helper();
  if (helper_fd >= 0) send_to_helper(fd);
  close(fd);
}
