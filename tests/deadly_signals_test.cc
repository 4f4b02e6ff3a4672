#include "platform/deadly_signals.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace {

bool has(const std::vector<int>& signals, int sig) {
  return std::find(signals.begin(), signals.end(), sig) != signals.end();
}

void note(int) {}
void other(int) {}

}  // namespace

TEST(DeadlySignals, EverySignalThatEndsTheProgramAndCanBeCaught) {
  const std::vector<int> s = deadly_signals();
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                  SIGPIPE, SIGXFSZ, SIGXCPU, SIGVTALRM, SIGPROF, SIGSEGV, SIGABRT,
                  SIGRTMIN, SIGRTMAX})
    EXPECT_TRUE(has(s, sig)) << strsignal(sig);
  // Not catchable, or not deadly by default.
  for (int sig : {SIGKILL, SIGSTOP, SIGCHLD, SIGCONT, SIGTSTP, SIGWINCH, SIGURG})
    EXPECT_FALSE(has(s, sig)) << strsignal(sig);
}

TEST(DeadlySignals, OnlySignalsAtTheirDefaultAreCaught) {
  // In a child, so that the test's own handlers stay as they are.
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGUSR1, SIG_IGN);
    signal(SIGUSR2, other);
    signal(SIGTERM, SIG_DFL);
    catch_deadly_signals(note);
    struct sigaction usr1, usr2, term;
    sigaction(SIGUSR1, nullptr, &usr1);
    sigaction(SIGUSR2, nullptr, &usr2);
    sigaction(SIGTERM, nullptr, &term);
    bool right = usr1.sa_handler == SIG_IGN && usr2.sa_handler == other &&
                 term.sa_handler == note;
    // The handler is reset as it is entered, so that the signal raised
    // again from it ends the process.
    raise(SIGTERM);
    sigaction(SIGTERM, nullptr, &term);
    right = right && term.sa_handler == SIG_DFL;
    _exit(right ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
