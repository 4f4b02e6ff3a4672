// The output writer: buffers handed over reach their stream whole and in
// order, whatever the pace of the stream; a failed write is reported and
// ends the writing until the drain. (Without its thread: OutputFile's
// address space limits.)
#include "common/output_writer.h"

#include "fast/fast_layout.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <cerrno>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/console_capture.h"

namespace {

// A writer over buffers of its own.
struct test_writer {
  std::vector<char> storage;
  output_writer w;
  explicit test_writer(std::size_t size) : storage(writer_buffers * size) {
    writer_start(w, storage.data(), size);
  }
};

// The bytes of the i-th hand-over: n of them, each telling i and its place
// from those of any other, so that a lost, repeated, reordered or
// overwritten buffer shows.
void fill_piece(char* to, int i, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k)
    to[k] = static_cast<char>((i * 131 + k * 7 + k / 251) & 0xff);
}

std::string piece(int i, std::size_t n) {
  std::string s(n, '\0');
  fill_piece(s.data(), i, n);
  return s;
}

// Fills the current buffer with piece(i, n) and hands it over, with the
// writing back begun as it is written (which changes nothing written).
int hand(output_writer& w, std::FILE* stream, int i, std::size_t n) {
  fill_piece(w.current, i, n);
  return writer_hand_over(w, stream, n, true);
}

// Sizes of the hand-overs for a buffer of size bytes: full ones mostly,
// and every so often a short one, as the ends of a file make.
std::vector<std::size_t> sizes_of(int count, std::size_t size) {
  std::vector<std::size_t> sizes;
  for (int i = 0; i < count; ++i)
    sizes.push_back(i % 5 == 3 ? 1 + (i * 977) % size : size);
  return sizes;
}

// A pipe whose reader takes its bytes slowly, in small reads, so that the
// writer waits on it and the hand-overs wait for free buffers.
struct slow_pipe {
  int fds[2] = {-1, -1};
  std::string got;
  std::thread reader;
  std::FILE* stream = nullptr;
  slow_pipe() {
    if (pipe(fds) != 0) return;
    stream = fdopen(fds[1], "wb");
    reader = std::thread([this] {
      char buf[1500];
      for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
        got.append(buf, static_cast<std::size_t>(n));
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    });
  }
  // Everything written, once the stream is closed.
  std::string finish() {
    std::fclose(stream);
    reader.join();
    close(fds[0]);
    return got;
  }
};

// A stream whose n-th write fails and whose other writes succeed: what
// is written after a failure shows.
struct failing_cookie {
  int fail_at = 0;
  int calls = 0;
  std::string got;
};

ssize_t cookie_write(void* cookie, const char* buf, std::size_t size) {
  auto* c = static_cast<failing_cookie*>(cookie);
  if (++c->calls == c->fail_at) {
    // A short write is a failed one, with the errno found.
    errno = EROFS;
    return 0;
  }
  c->got.append(buf, size);
  return static_cast<ssize_t>(size);
}

std::FILE* open_failing(failing_cookie& c) {
  cookie_io_functions_t io{nullptr, cookie_write, nullptr, nullptr};
  std::FILE* f = fopencookie(&c, "w", io);
  if (f) std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

}  // namespace

TEST(OutputWriter, BuffersReachTheirStreamsWholeAndInOrder) {
  struct run_case {
    const char* name;
    std::size_t size;         // of each buffer
    std::vector<int> counts;  // hand-overs to each stream, a drain after each
    bool slow;                // a slow pipe rather than a file
  };
  const run_case cases[] = {
      {"one short output", 4096, {1}, false},
      {"two buffers", 4096, {2}, false},
      {"many, then more to another file", 4096, {300, 7, 1}, false},
      {"full-sized buffers", fast_layout::out_size, {40}, false},
      {"a stream slower than the hand-overs", 4096, {200, 50}, true},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.name);
    test_writer t(c.size);
    int i = 0;
    for (int count : c.counts) {
      std::string expected;
      const std::string path = temp_path("writer_out");
      std::unique_ptr<slow_pipe> pipe;
      if (c.slow) pipe = std::make_unique<slow_pipe>();
      std::FILE* stream = c.slow ? pipe->stream : std::fopen(path.c_str(), "wb");
      ASSERT_NE(stream, nullptr);
      for (std::size_t n : sizes_of(count, c.size)) {
        expected += piece(i, n);
        ASSERT_EQ(hand(t.w, stream, i++, n), 1);
      }
      ASSERT_EQ(writer_drain(t.w), 1);
      // Nothing is left to write: a second drain finds nothing.
      ASSERT_EQ(writer_drain(t.w), 1);
      std::string got;
      if (c.slow) {
        got = pipe->finish();
      } else {
        std::fclose(stream);
        got = read_file(path);
        std::remove(path.c_str());
      }
      EXPECT_EQ(got.size(), expected.size());
      EXPECT_TRUE(got == expected);
    }
  }
}

TEST(OutputWriter, AFailedWriteIsReportedAndNothingAfterItIsWritten) {
  signal(SIGPIPE, SIG_IGN);
  struct fail_case {
    const char* name;
    int fail_at;  // the cookie's failing write; 0: /dev/full, -1: a closed pipe
    int error;    // its errno, as reported
  };
  const fail_case cases[] = {
      {"the first write fails", 1, EROFS},
      {"the second write fails", 2, EROFS},
      {"a later write fails", 6, EROFS},
      {"a full disk", 0, ENOSPC},
      {"a pipe nobody reads", -1, EPIPE},
  };
  const int count = 12;
  for (const fail_case& c : cases) {
    SCOPED_TRACE(c.name);
    test_writer t(4096);
    failing_cookie cookie;
    cookie.fail_at = c.fail_at;
    std::FILE* stream = nullptr;
    int fds[2] = {-1, -1};
    if (c.fail_at > 0) {
      stream = open_failing(cookie);
    } else if (c.fail_at == 0) {
      stream = std::fopen("/dev/full", "wb");
      if (stream) std::setvbuf(stream, nullptr, _IONBF, 0);
    } else if (pipe(fds) == 0) {
      close(fds[0]);
      stream = fdopen(fds[1], "wb");
    }
    ASSERT_NE(stream, nullptr);
    // The failed write's hand-over: the first for the device and the pipe.
    const int failing = c.fail_at > 0 ? c.fail_at - 1 : 0;
    std::string before;
    int reported = -1;
    for (int i = 0; i < count; ++i) {
      if (i < failing) before += piece(i, 4096);
      const int ok = hand(t.w, stream, i, 4096);
      if (reported >= 0) {
        EXPECT_EQ(ok, 0) << "a failure is kept until the drain";
      }
      if (!ok && reported < 0) {
        reported = i;
        EXPECT_EQ(t.w.error, c.error);
      }
    }
    EXPECT_EQ(writer_drain(t.w), 0);
    // The failed write's errno, carried from the thread that wrote.
    EXPECT_EQ(t.w.error, c.error);
    EXPECT_TRUE(reported < 0 || reported >= failing) << reported;
    std::fclose(stream);
    if (c.fail_at > 0) {
      EXPECT_TRUE(cookie.got == before) << cookie.got.size();
    }

    // After the drain the writer writes again.
    const std::string path = temp_path("writer_after");
    std::FILE* next = std::fopen(path.c_str(), "wb");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(hand(t.w, next, 100, 300), 1);
    EXPECT_EQ(hand(t.w, next, 101, 4096), 1);
    EXPECT_EQ(writer_drain(t.w), 1);
    std::fclose(next);
    EXPECT_TRUE(read_file(path) == piece(100, 300) + piece(101, 4096));
    std::remove(path.c_str());
  }
}
