#include "run/file_jobs.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "files/output_file.h"
#include "platform/console_out.h"
#include "support/run_report.h"

namespace {

int go_read_fd = -1;
int go_answer = -1;
// The run's ends of every job's descriptors: a job must not hold another's
// go-ahead open, or closing it would not reach that job.
std::vector<int> run_fds;

void forget_fd(int fd) {
  for (std::size_t i = 0; i < run_fds.size(); ++i)
    if (run_fds[i] == fd) {
      run_fds.erase(run_fds.begin() + static_cast<long>(i));
      return;
    }
}

// Where a job's kept console is shown: the console, or in a quiet run,
// whose console shows nothing, standard error, which its plain lines take.
std::FILE* shown_on() { return quiet_run() ? stderr : console_out(); }

void show_bytes(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), shown_on());
}

void show_console_file(int fd) {
  char block[65536];
  off_t at = 0;
  for (ssize_t n; (n = pread(fd, block, sizeof block, at)) > 0; at += n)
    std::fwrite(block, 1, static_cast<std::size_t>(n), shown_on());
}

}  // namespace

int file_job_may_write() {
  if (go_answer >= 0) return go_answer;
  if (go_read_fd < 0) return go_answer = 1;
  char answer = 0;
  ssize_t n;
  do n = read(go_read_fd, &answer, 1);
  while (n < 0 && errno == EINTR);
  close(go_read_fd);
  go_read_fd = -1;
  return go_answer = n == 1 && answer == 'g';
}

int start_file_job(file_job& job, const std::function<int()>& work, bool capture) {
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) return 0;
  std::FILE* console = nullptr;
  if (capture && !(console = std::tmpfile())) {
    close(go[0]);
    close(go[1]);
    return 0;
  }
  // Nothing the run has buffered may be written twice.
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(go[0]);
    close(go[1]);
    if (console) std::fclose(console);
    return 0;
  }
  if (pid == 0) {
    // A job outlives no run: when the run ends, it ends too (its new file
    // removed by its own handler).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    close(go[1]);
    for (int fd : run_fds) close(fd);
    run_fds.clear();
    go_read_fd = go[0];
    if (console) {
      if (quiet_run())
        set_quiet_reports(console);
      else
        set_console_out(console);
    }
    set_commit_gate(file_job_may_write);
    std::exit(work());
  }
  close(go[0]);
  job.pid = pid;
  job.go_fd = go[1];
  run_fds.push_back(job.go_fd);
  if (console) {
    job.console_fd = fcntl(fileno(console), F_DUPFD_CLOEXEC, 0);
    std::fclose(console);
    if (job.console_fd >= 0) run_fds.push_back(job.console_fd);
  }
  return 1;
}

void answer_file_job(file_job& job, int go) {
  if (job.go_fd < 0) return;
  if (go) {
    const char g = 'g';
    ssize_t n;
    do n = write(job.go_fd, &g, 1);
    while (n < 0 && errno == EINTR);
  }
  forget_fd(job.go_fd);
  close(job.go_fd);
  job.go_fd = -1;
}

int end_file_job(file_job& job, bool show, int& signal) {
  int status = 0;
  signal = 0;
  if (job.pid < 0) {
    // A file refused before any process was started for it.
    if (show) show_bytes(job.planned);
    return 1;
  }
  while (waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (show) {
    show_bytes(job.planned);
    if (job.console_fd >= 0) show_console_file(job.console_fd);
    std::fflush(shown_on());
  }
  if (job.console_fd >= 0) {
    forget_fd(job.console_fd);
    close(job.console_fd);
  }
  job.console_fd = -1;
  answer_file_job(job, 0);
  if (WIFSIGNALED(status)) {
    signal = WTERMSIG(status);
    return 128 + signal;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int writes_in_place(const file_rec& output) {
  struct stat open, named;
  if (!output.stream || fstat(fileno(output.stream), &open) != 0) return 1;
  // A name not there yet is made by the rename of the new file.
  if (stat(output.name.c_str(), &named) != 0) return 0;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

int with_console_kept(const std::function<int()>& step, std::string& shown) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* kept = open_memstream(&text, &size);
  std::FILE* console = console_out();
  const bool quiet = quiet_run();
  if (kept) {
    if (quiet)
      set_quiet_reports(kept);
    else
      set_console_out(kept);
  }
  const int result = step();
  if (quiet)
    set_quiet_reports(stderr);
  else
    set_console_out(console);
  if (kept) {
    std::fclose(kept);
    shown.assign(text, size);
    std::free(text);
  }
  return result;
}

void show_kept(const std::string& shown) {
  show_bytes(shown);
  std::fflush(shown_on());
}
