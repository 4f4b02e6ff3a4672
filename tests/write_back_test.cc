// Starting the writing back of bytes just written: the bytes stay as
// written, whatever the stream, and a flush that fails is reported.
#include "platform/write_back.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/console_capture.h"

TEST(WriteBack, KeepsWhatWasWrittenToAFileOrAPipe) {
  const std::string path = temp_path("write_back");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // A piece smaller than the stream's buffer, still buffered when asked,
  // then a larger one written past the buffer.
  const std::string first(100, 'a'), second(300000, 'b');
  ASSERT_EQ(std::fwrite(first.data(), 1, first.size(), file), first.size());
  EXPECT_EQ(begin_write_back(file, first.size()), 1);
  ASSERT_EQ(std::fwrite(second.data(), 1, second.size(), file), second.size());
  EXPECT_EQ(begin_write_back(file, second.size()), 1);
  // More than the file holds is no harm.
  EXPECT_EQ(begin_write_back(file, 1u << 30), 1);
  std::fclose(file);
  EXPECT_TRUE(read_file(path) == first + second);
  std::remove(path.c_str());

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::FILE* out = fdopen(fds[1], "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite("ok", 1, 2, out), 2u);
  EXPECT_EQ(begin_write_back(out, 2), 1);
  char got[3] = {};
  ASSERT_EQ(read(fds[0], got, 2), 2);
  EXPECT_STREQ(got, "ok");
  std::fclose(out);
  close(fds[0]);
}

TEST(WriteBack, AFlushThatFailsIsReported) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  // Held in the stream's buffer: the failure shows only at the flush.
  ASSERT_EQ(std::fwrite("x", 1, 1, full), 1u);
  EXPECT_EQ(begin_write_back(full, 1), 0);
  std::fclose(full);
}
