#include "run/file_jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "files/output_file.h"
#include "platform/console_out.h"
#include "run/conversion_stop.h"
#include "support/run_report.h"

namespace {

// In a job's process: its two ends, and the answer to its turn.
int answer_fd = -1, request_fd = -1;
int turn_answer = -1;

// The run's ends of every job's descriptors: a job must not hold another's
// open, or closing one would not reach its job.
std::vector<int> run_fds;

void keep_fd(int fd) {
  if (fd >= 0) run_fds.push_back(fd);
}

void close_fd(int& fd) {
  if (fd < 0) return;
  for (std::size_t i = 0; i < run_fds.size(); ++i)
    if (run_fds[i] == fd) {
      run_fds.erase(run_fds.begin() + static_cast<long>(i));
      break;
    }
  close(fd);
  fd = -1;
}

int write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    done += static_cast<std::size_t>(n);
  }
  return 1;
}

// In a job's process: a request, and the run's one-character answer (0
// when the run has gone or refuses).
char ask_run(const std::string& request) {
  if (request_fd < 0 || answer_fd < 0 || !write_all(request_fd, request)) return 0;
  char answer = 0;
  ssize_t n;
  do n = read(answer_fd, &answer, 1);
  while (n < 0 && errno == EINTR);
  return n == 1 ? answer : 0;
}

int hand_over(const char* new_path, const char* target) {
  std::string request = "P";
  request += new_path;
  request += '\0';
  request += target;
  request += '\0';
  return ask_run(request) == 'a' ? commit_handed_over : commit_refused;
}

// Where a job's kept console is shown: the console, or in a quiet run,
// whose console shows nothing, standard error, which its quiet lines take.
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

void answer(file_job& job, char a) {
  if (job.go_fd >= 0 && !write_all(job.go_fd, std::string(1, a))) close_fd(job.go_fd);
}

// The requests read so far: "T" for the turn, "P" new file NUL target NUL
// for a new file handed over.
void take_requests(file_job& job) {
  for (;;) {
    if (job.asked.empty()) return;
    if (job.asked[0] == 'T') {
      job.wants_turn = true;
      job.asked.erase(0, 1);
      continue;
    }
    const std::size_t path_end = job.asked.find('\0', 1);
    if (path_end == std::string::npos) return;
    const std::size_t target_end = job.asked.find('\0', path_end + 1);
    if (target_end == std::string::npos) return;
    const std::string path = job.asked.substr(1, path_end - 1);
    job.adopted_target = job.asked.substr(path_end + 1, target_end - path_end - 1);
    job.asked.erase(0, target_end + 1);
    if (job.go_fd < 0) continue;  // refused: the job removes its file
    job.adopted = adopt_new_file(path);
    if (job.adopted >= 0) answer(job, 'a');
    else close_fd(job.go_fd);
  }
}

void read_requests(file_job& job) {
  char block[4096];
  const ssize_t n = read(job.ask_fd, block, sizeof block);
  if (n < 0 && errno == EINTR) return;
  if (n <= 0) {
    job.ended = true;
    close_fd(job.ask_fd);
    return;
  }
  job.asked.append(block, static_cast<std::size_t>(n));
  take_requests(job);
}

// The jobs whose processes may still be at work: started, and not yet
// seen to end.
std::size_t jobs_at_work(const std::deque<file_job>& jobs) {
  std::size_t n = 0;
  for (const file_job& job : jobs) n += job.pid >= 0 && !job.ended && job.ask_fd >= 0;
  return n;
}

// A job's console, kept in memory (it is small): a file of no folder, so
// that a /tmp without room or inodes loses no message. A system without
// such files keeps it in a temporary file.
std::FILE* kept_console() {
  const int fd = memfd_create("ruvek-console", MFD_CLOEXEC);
  if (fd < 0) return std::tmpfile();
  std::FILE* f = fdopen(fd, "w+");
  if (!f) close(fd);
  return f;
}

}  // namespace

int file_job_may_write() {
  if (turn_answer < 0) turn_answer = request_fd < 0 || ask_run("T") == 'g';
  return turn_answer;
}

int start_file_job(file_job& job, const std::function<int()>& work, bool capture) {
  int go[2], ask[2];
  if (pipe2(go, O_CLOEXEC) != 0) return 0;
  if (pipe2(ask, O_CLOEXEC) != 0) {
    const int error = errno;
    close(go[0]);
    close(go[1]);
    errno = error;
    return 0;
  }
  std::FILE* console = capture ? kept_console() : nullptr;
  // Nothing the run has buffered may be written twice.
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = capture && !console ? -1 : fork();
  if (pid < 0) {
    const int error = errno;
    for (int fd : {go[0], go[1], ask[0], ask[1]}) close(fd);
    if (console) std::fclose(console);
    errno = error;
    return 0;
  }
  if (pid == 0) {
    // The run's adopted files are not this process's to remove.
    forget_adopted_files();
    // A job outlives no run: when the run ends, it ends too (its new file
    // removed by its own handler).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    close(go[1]);
    close(ask[0]);
    for (int fd : run_fds) close(fd);
    run_fds.clear();
    answer_fd = go[0];
    request_fd = ask[1];
    if (console) {
      if (quiet_run())
        set_quiet_reports(console);
      else
        set_console_out(console);
    }
    set_commit_gate(hand_over);
    std::exit(work());
  }
  close(go[0]);
  close(ask[1]);
  job.pid = pid;
  job.go_fd = go[1];
  job.ask_fd = ask[0];
  keep_fd(job.go_fd);
  keep_fd(job.ask_fd);
  if (console) {
    job.console_fd = fcntl(fileno(console), F_DUPFD_CLOEXEC, 0);
    std::fclose(console);
    keep_fd(job.console_fd);
  }
  return 1;
}

void serve_file_jobs(std::deque<file_job>& jobs, bool turn, std::size_t room) {
  std::vector<pollfd> fds;
  std::vector<file_job*> of;
  for (;;) {
    file_job& oldest = jobs.front();
    if (oldest.pid < 0) oldest.ended = true;
    if (turn && oldest.wants_turn && !oldest.turn_given) {
      oldest.turn_given = true;
      answer(oldest, 'g');
    }
    if (oldest.ended || (room > 0 && jobs_at_work(jobs) < room)) return;
    fds.clear();
    of.clear();
    for (file_job& job : jobs)
      if (!job.ended && job.ask_fd >= 0) {
        fds.push_back({job.ask_fd, POLLIN, 0});
        of.push_back(&job);
      } else {
        job.ended = true;
      }
    if (fds.empty()) continue;
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      oldest.ended = true;  // nothing more can be read from it
      continue;
    }
    for (std::size_t i = 0; i < fds.size(); ++i)
      if (fds[i].revents) read_requests(*of[i]);
  }
}

void make_room_for_job(std::deque<file_job>& jobs, std::size_t most,
                       const std::function<bool()>& turn,
                       const std::function<void()>& end_oldest) {
  // Twice most: no more new files wait than the run can adopt.
  const std::size_t kept = 2 * most;
  for (;;) {
    while (!jobs.empty() && (jobs.front().ended || jobs.front().pid < 0)) end_oldest();
    if (jobs.size() >= kept) {
      end_oldest();
      continue;
    }
    if (jobs_at_work(jobs) < most) return;
    serve_file_jobs(jobs, turn(), most);
  }
}

void refuse_file_job(file_job& job) { close_fd(job.go_fd); }

int end_file_job(file_job& job, bool show, int& signal) {
  int status = 0;
  signal = 0;
  if (job.pid < 0) {
    if (show) show_bytes(job.order.planned);
    return 1;
  }
  while (waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (show) {
    show_bytes(job.order.planned);
    if (job.console_fd >= 0) show_console_file(job.console_fd);
    std::fflush(shown_on());
  }
  close_fd(job.console_fd);
  close_fd(job.go_fd);
  close_fd(job.ask_fd);
  if (WIFSIGNALED(status)) {
    signal = WTERMSIG(status);
    return 128 + signal;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int put_job_output(file_job& job, bool keep, bool report) {
  if (job.adopted < 0) return 1;
  const int slot = job.adopted;
  job.adopted = -1;
  if (!keep) {
    remove_adopted(slot);
    return 1;
  }
  if (put_adopted_in_place(slot, job.adopted_target)) return 1;
  if (report) {
    // As the job would have reported its own failed rename.
    const int error = errno;
    file_rec output;
    output.name = job.order.out_name;
    report_write_failure(output, error);
    std::fflush(shown_on());
  }
  return 0;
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
  // A quiet run's lines go to standard error.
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
