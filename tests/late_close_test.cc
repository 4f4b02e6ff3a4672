// Descriptors handed to the closing helper: each is closed, soon, whether
// this process or a child made by fork hands it over, and however many
// come at once.
#include "platform/late_close.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// Whether the pipe's read end sees its end (every write end closed)
// within ten seconds.
bool sees_end(int read_end) {
  pollfd p{read_end, POLLIN, 0};
  if (poll(&p, 1, 10000) != 1) return false;
  char c;
  return read(read_end, &c, 1) == 0;
}

}  // namespace

TEST(LateClose, EveryDescriptorGivenIsClosed) {
  // Batches larger than the helper's socket holds unread.
  for (int batch = 0; batch < 8; ++batch) {
    std::vector<int> read_ends;
    for (int i = 0; i < 250; ++i) {
      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      read_ends.push_back(ends[0]);
      close_later(ends[1]);
    }
    for (int fd : read_ends) {
      EXPECT_TRUE(sees_end(fd)) << "batch " << batch << " descriptor " << fd;
      close(fd);
    }
  }
  close_later(-1);  // nothing to close
}

TEST(LateClose, AChildMadeByForkHandsItsOwnOver) {
  int warm[2];
  ASSERT_EQ(pipe(warm), 0);
  close_later(warm[1]);  // the helper runs from here on
  ASSERT_TRUE(sees_end(warm[0]));
  close(warm[0]);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int ends[2];
    if (pipe(ends) != 0) _exit(2);
    close_later(ends[1]);
    _exit(sees_end(ends[0]) ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
