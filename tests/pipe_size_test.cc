// The pipe buffer asked for a pipe the conversion reads or writes: a pipe
// grows to it and keeps carrying its bytes.
#include "platform/pipe_size.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#if defined(F_GETPIPE_SZ)
TEST(PipeSize, APipeGrowsAndStillCarriesItsBytes) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::FILE* in = fdopen(fds[0], "rb");
  ASSERT_NE(in, nullptr);
  const int before = fcntl(fds[0], F_GETPIPE_SZ);
  ASSERT_GT(before, 0);
  ASSERT_LT(before, pipe_buffer_size) << "the test needs a pipe smaller than asked";
  widen_pipe(nullptr);
  widen_pipe(in);
  EXPECT_GE(fcntl(fds[0], F_GETPIPE_SZ), pipe_buffer_size);
  // A second call keeps the size.
  widen_pipe(in);
  EXPECT_GE(fcntl(fds[0], F_GETPIPE_SZ), pipe_buffer_size);
  // More than the default buffer goes in without a reader.
  const std::string bytes(static_cast<std::size_t>(before) * 4, 'p');
  ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fds[1]);
  std::string got(bytes.size() + 1, '\0');
  got.resize(std::fread(got.data(), 1, got.size(), in));
  EXPECT_TRUE(got == bytes);
  std::fclose(in);
}
#endif
