/*
 * Raises window size and continue signals in the test process itself and checks that each makes a
 * descriptor readable, and that taking the events sets the flags and empties it again.
 */
#include "platform/terminal_events.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>

namespace {

bool readable(int fd) {
  struct pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

TEST(TerminalEvents, SignalsAreNotedOnThePipeAndToldOnce) {
  watch_terminal_events();
  const int fd = terminal_events_fd();
  ASSERT_GE(fd, 0);
  int resized = -1, continued = -1;
  // Clears anything already pending, so that the first case starts from a quiet descriptor.
  take_terminal_events(resized, continued);
  EXPECT_FALSE(readable(fd));

  const struct {
    int sig;
    int resized;
    int continued;
  } cases[] = {{SIGWINCH, 1, 0}, {SIGCONT, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sig);
    // A handler run by raise finishes before raise returns, so no wait is needed.
    raise(c.sig);
    EXPECT_TRUE(readable(fd));
    take_terminal_events(resized, continued);
    EXPECT_EQ(resized, c.resized);
    EXPECT_EQ(continued, c.continued);
    EXPECT_FALSE(readable(fd));
    take_terminal_events(resized, continued);
    EXPECT_EQ(resized + continued, 0);
  }
  // Many signals before a look: one wake-up, both told.
  for (int i = 0; i < 1000; ++i) raise(i % 2 ? SIGWINCH : SIGCONT);
  take_terminal_events(resized, continued);
  EXPECT_EQ(resized, 1);
  EXPECT_EQ(continued, 1);
  EXPECT_FALSE(readable(fd));
}

}  // namespace
