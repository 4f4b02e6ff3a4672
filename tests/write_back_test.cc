// Starting the writing back of bytes just written: the bytes stay as
// written, whatever the stream, and a flush that fails is reported; a file
// emptied by its opener is told from a new one.
#include "platform/write_back.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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

// Whether the file system keeps birth times, which telling an emptied file
// from a new one needs.
bool has_birth_times(std::FILE* f) {
#if defined(STATX_BTIME)
  struct statx st;
  return statx(fileno(f), "", AT_EMPTY_PATH, STATX_BTIME, &st) == 0 &&
         (st.stx_mask & STATX_BTIME);
#else
  (void)f;
  return false;
#endif
}

TEST(WriteBack, AFileEmptiedByItsOpenerIsToldFromANewOne) {
  const std::string path = temp_path("emptied");
  std::remove(path.c_str());
  std::FILE* made = std::fopen(path.c_str(), "wb");
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(is_emptied_file(made));
  const bool birth_times = has_birth_times(made);
  ASSERT_GE(std::fputs("earlier output", made), 0);
  std::fclose(made);
  // Past the file system's clock step, so that the emptying changes the
  // file later than it was born.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  std::FILE* emptied = std::fopen(path.c_str(), "wb");
  ASSERT_NE(emptied, nullptr);
  EXPECT_EQ(is_emptied_file(emptied), birth_times);
  // Once written to, it is no longer empty.
  ASSERT_EQ(std::fwrite("x", 1, 1, emptied), 1u);
  std::fflush(emptied);
  EXPECT_FALSE(is_emptied_file(emptied));
  std::fclose(emptied);
  std::remove(path.c_str());
  // Neither is a pipe or no stream at all.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::FILE* out = fdopen(fds[1], "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(is_emptied_file(out));
  EXPECT_FALSE(is_emptied_file(nullptr));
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
