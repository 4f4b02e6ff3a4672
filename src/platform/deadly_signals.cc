/*
 * Lists the signals that would end the process and hooks a handler to those still at their default
 * action.
 */
#include "platform/deadly_signals.h"

#include <csignal>
#include <cstring>

std::vector<int> deadly_signals() {
  std::vector<int> signals = {
      SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
      SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM,
      SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
      SIGPOLL,
#endif
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
#ifdef SIGPWR
      SIGPWR,
#endif
  };
#ifdef SIGRTMIN
  // The real-time range is looped over, as its bounds may be known only at run time.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
#endif
  return signals;
}

void catch_deadly_signals(void (*handler)(int)) {
  for (int sig : deadly_signals()) {
    struct sigaction old_action;
    if (sigaction(sig, nullptr, &old_action) != 0) continue;
    // SA_SIGINFO is tested first: with it set, the handler is held in sa_sigaction, and sa_handler
    // is not the member to read.
    if ((old_action.sa_flags & SA_SIGINFO) || old_action.sa_handler != SIG_DFL)
      continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(sig, &action, nullptr);
  }
}
