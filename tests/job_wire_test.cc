// Orders between the run and its workers: every field and both
// descriptors arrive as sent, an order after another stays whole, and the
// run's end is told.
#include "run/job_wire.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// A connected pair: orders go in at run and come out at worker. -1 marks an end that is not open,
// so a test that closes one early must set it to -1, or the destructor would close that number
// again.
struct socket_ends {
  int run = -1, worker = -1;
  socket_ends() {
    int ends[2];
    // Descriptors can be passed only over a Unix domain socket, hence AF_UNIX.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
      run = ends[0];
      worker = ends[1];
    }
  }
  ~socket_ends() {
    if (run >= 0) close(run);
    if (worker >= 0) close(worker);
  }
};

// A descriptor of a new file holding text, read from its start.
int file_holding(const std::string& text) {
  std::FILE* f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::fflush(f);
  // The temporary file has no name to open it by again; the duplicate keeps it alive after fclose.
  const int fd = dup(fileno(f));
  std::fclose(f);
  // Both descriptors share one offset, which the writing left at the end.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string read_from(int fd) {
  std::string text(64, '\0');
  // pread takes its own offset, so the result does not depend on where the shared one stands. A
  // failed read gives an empty text.
  const ssize_t n = pread(fd, text.data(), text.size(), 0);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

}  // namespace

TEST(JobWire, OrdersArriveWholeWithTheirDescriptors) {
  socket_ends s;
  ASSERT_GE(s.run, 0);
  struct row {
    const char* label;
    bool console, input;
  };
  const row rows[] = {
      {"both", true, true}, {"console only", true, false},
      {"input only", false, true}, {"neither", false, false}};
  for (const row& r : rows) {
    job_order sent;
    // A lone E9 byte is not valid UTF-8, so the word must travel as raw bytes.
    sent.word = std::string("w\xE9 ") + r.label;
    sent.input.name = r.input ? "dir/in.ps" : "";
    sent.output.name = "out";
    sent.out_name = "dir/in.out";
    // Above 4294967295, so a position cut to 32 bits on the way would show.
    sent.list_at = 123456789012u;
    sent.first = r.console;
    const int console = r.console ? file_holding("console") : -1;
    const int input = r.input ? file_holding("%!PS input") : -1;
    ASSERT_TRUE(send_order(s.run, sent, console, input)) << r.label;
    // A second order right behind it must not run into the first.
    ASSERT_TRUE(send_order(s.run, sent, -1, -1)) << r.label;
    job_order got;
    // Neither a descriptor nor the -1 that means none, so a value left unset is noticed.
    int got_console = -2;
    ASSERT_EQ(receive_order(s.worker, got, got_console), received::order) << r.label;
    EXPECT_EQ(got.word, sent.word) << r.label;
    EXPECT_EQ(got.input.name, sent.input.name) << r.label;
    EXPECT_EQ(got.output.name, sent.output.name) << r.label;
    EXPECT_EQ(got.out_name, sent.out_name) << r.label;
    EXPECT_EQ(got.list_at, sent.list_at) << r.label;
    EXPECT_EQ(got.first, sent.first) << r.label;
    EXPECT_EQ(got_console >= 0, r.console) << r.label;
    if (got_console >= 0) {
      EXPECT_EQ(read_from(got_console), "console") << r.label;
    }
    EXPECT_EQ(got.input.stream != nullptr, r.input) << r.label;
    if (got.input.stream) {
      char text[16] = {};
      EXPECT_EQ(std::fread(text, 1, 10, got.input.stream), 10u);
      EXPECT_EQ(std::string(text), "%!PS input") << r.label;
      std::fclose(got.input.stream);
    }
    if (got_console >= 0) close(got_console);
    job_order second;
    int second_console = -2;
    ASSERT_EQ(receive_order(s.worker, second, second_console), received::order) << r.label;
    EXPECT_EQ(second.word, sent.word) << r.label;
    // The second order was sent without descriptors; one showing up here would have strayed from
    // the first.
    EXPECT_EQ(second_console, -1) << r.label;
    EXPECT_EQ(second.input.stream, nullptr) << r.label;
    // Sending leaves the sender's descriptors open; the worker's side got its own, closed above.
    for (int fd : {console, input})
      if (fd >= 0) close(fd);
  }
  // The run's end: nothing more comes.
  close(s.run);
  s.run = -1;
  job_order none;
  int console = -2;
  EXPECT_EQ(receive_order(s.worker, none, console), received::run_over);
}

TEST(JobWire, WholeWritesAndReadsGoOnToTheEnd) {
  socket_ends s;
  ASSERT_GE(s.run, 0);
  const std::string text(100000, 'x');
  // Larger than the socket takes at once: written while it is read.
  std::string got(text.size(), '\0');
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // A child does the writing, since one process would block in write_all with nobody reading.
  // _exit keeps the child from running the test program's own exit work.
  if (child == 0) _exit(write_all(s.run, text) ? 0 : 1);
  EXPECT_TRUE(read_all(s.worker, got.data(), got.size()));
  EXPECT_EQ(got, text);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(s.run);
  // The child has ended and its copy of this end with it, so no writer is left and the read below
  // meets the end instead of waiting.
  s.run = -1;
  char more = 0;
  EXPECT_FALSE(read_all(s.worker, &more, 1));
}
