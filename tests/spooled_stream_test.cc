#include "platform/spooled_stream.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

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
