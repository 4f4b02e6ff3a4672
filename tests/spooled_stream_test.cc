#include "platform/spooled_stream.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

// A stream that cannot seek giving bytes: a pipe from a child process
// that writes them (more than a pipe holds) and ends.
std::FILE* pipe_of(const std::string& bytes) {
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const ssize_t n = write(fds[1], bytes.data(), bytes.size());
    _exit(n == static_cast<ssize_t>(bytes.size()) ? 0 : 1);
  }
  close(fds[1]);
  return child < 0 ? nullptr : fdopen(fds[0], "rb");
}

std::string read_n(std::FILE* in, std::size_t n) {
  std::string s(n, '\0');
  s.resize(std::fread(s.data(), 1, n, in));
  return s;
}

std::string rest_of(std::FILE* in) {
  std::string all, part;
  while (!(part = read_n(in, 4096)).empty()) all += part;
  return all;
}

}  // namespace

TEST(SpooledStream, GivesItsInputAndThenAllOfItAgain) {
  const std::string bytes = "%!PS\n" + std::string(100000, 'x') + "\x01\x02 end\n";
  // However much was read before the replay, from none to all: the replay
  // gives what was read first, then every byte of the input.
  for (const std::size_t read_first : {std::size_t{0}, std::size_t{3}, std::size_t{70000},
                                       bytes.size()}) {
    std::FILE* under = pipe_of(bytes);
    ASSERT_NE(under, nullptr);
    std::FILE* in = open_spooled_stream(under, "ahead");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(spooled_under(in), under);
    EXPECT_EQ(read_n(in, read_first), bytes.substr(0, read_first)) << read_first;
    std::FILE* again = replay_spooled_stream(in);
    ASSERT_NE(again, nullptr) << read_first;
    EXPECT_TRUE(rest_of(again) == "ahead" + bytes) << read_first;
    std::fclose(again);
    while (wait(nullptr) > 0) {
    }
  }
}

TEST(SpooledStream, WhatTheStreamUnderHadReadAheadComesFirst) {
  // Bytes the stream under holds in its buffer, and bytes put back into it,
  // when the spool begins: given first, in order, and spooled.
  const std::string bytes = "0123456789" + std::string(200000, 'y') + "end\n";
  for (const bool put_back : {false, true}) {
    std::FILE* under = pipe_of(bytes);
    ASSERT_NE(under, nullptr);
    ASSERT_EQ(read_n(under, 5), "01234");  // the rest of a block is buffered
    if (put_back) {
      ASSERT_EQ(std::ungetc('4', under), '4');
      ASSERT_EQ(std::ungetc('3', under), '3');
    }
    const std::string rest = bytes.substr(put_back ? 3 : 5);
    std::FILE* in = open_spooled_stream(under, "");
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(read_n(in, 7) == rest.substr(0, 7)) << put_back;
    std::FILE* again = replay_spooled_stream(in);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(rest_of(again) == rest) << put_back;
    std::fclose(again);
    while (wait(nullptr) > 0) {
    }
  }
}

TEST(SpooledStream, ClosingDoesNotWaitForAPipeThatHasNotEnded) {
  // A conversion that stops while its writer still holds the pipe open
  // (and writes nothing more): the close returns at once.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "abc", 3), 3);
  std::FILE* in = open_spooled_stream(fdopen(fds[0], "rb"), "");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(read_n(in, 2), "ab");
  const auto began = std::chrono::steady_clock::now();
  std::fclose(in);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
  close(fds[1]);
}

TEST(SpooledStream, OnlyASpooledStreamIsReplayed) {
  std::FILE* plain = pipe_of("abc");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(spooled_under(plain), plain);
  EXPECT_EQ(replay_spooled_stream(plain), nullptr);
  EXPECT_EQ(rest_of(plain), "abc");  // left as it was
  std::fclose(plain);
  while (wait(nullptr) > 0) {
  }
}
