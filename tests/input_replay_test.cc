/*
 * Checks that an input can be read a second time from where its reading began. Each test puts a
 * stream in a file_rec, calls prepare_replay before reading, and then replay_input where a replay
 * is possible. A seekable file is replayed from its noted offset, a pipe from a spool, and a
 * device gets 0 with its stream left as it was.
 */
#include "files/input_replay.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "support/console_capture.h"

namespace {

std::string rest_of(std::FILE* in) {
  std::string all;
  for (int c; (c = std::getc(in)) != EOF;) all += static_cast<char>(c);
  return all;
}

std::FILE* pipe_of(const std::string& bytes) {
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  if (write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    return nullptr;
  // Without this close the reader would wait for more bytes and never see the pipe's end.
  close(fds[1]);
  return fdopen(fds[0], "rb");
}

}  // namespace

TEST(InputReplay, AFileIsReadAgainFromWhereItsReadingBegan) {
  const std::string path = temp_path("replay");
  write_file(path, "skip|the input\n");
  file_rec in{std::fopen(path.c_str(), "rb"), "in.ps"};
  ASSERT_NE(in.stream, nullptr);
  EXPECT_EQ(std::fseek(in.stream, 5, SEEK_SET), 0);
  input_replay r;
  ASSERT_EQ(prepare_replay(in, "", r), 1);
  // "skip|" is five bytes, so the reading begins at offset 5, not 0.
  EXPECT_EQ(r.start, 5);
  EXPECT_FALSE(r.spooled);
  EXPECT_EQ(rest_of(in.stream), "the input\n");
  ASSERT_EQ(replay_input(in, r), 1);
  EXPECT_EQ(rest_of(in.stream), "the input\n");
  close_file(in);
  std::remove(path.c_str());
}

TEST(InputReplay, APipeIsSpooledWithWhatWasReadAhead) {
  // Stopped halfway, as at a break error: the rest is read into the spool.
  file_rec in{pipe_of("rest of the pipe\n"), "-"};
  ASSERT_NE(in.stream, nullptr);
  input_replay r;
  ASSERT_EQ(prepare_replay(in, "ahead ", r), 1);
  EXPECT_TRUE(r.spooled);
  // The bytes read ahead do not come again on this first reading; only the replay puts them in
  // front.
  EXPECT_EQ(std::getc(in.stream), 'r');
  ASSERT_EQ(replay_input(in, r), 1);
  EXPECT_EQ(rest_of(in.stream), "ahead rest of the pipe\n");
  close_file(in);
}

TEST(InputReplay, ADeviceIsReadOnlyOnce) {
  // /dev/zero never ends: it is never spooled to be read to its end.
  file_rec in{std::fopen("/dev/zero", "rb"), "zero"};
  ASSERT_NE(in.stream, nullptr);
  std::FILE* before = in.stream;
  input_replay r;
  EXPECT_EQ(prepare_replay(in, "", r), 0);
  EXPECT_EQ(in.stream, before);
  close_file(in);
}
