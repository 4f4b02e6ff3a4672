#include "run/file_jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "files/output_file.h"
#include "support/checks.h"
#include "run/conversion_stop.h"
#include "run/job_process.h"
#include "run/job_wire.h"
#include "run/kept_console.h"

namespace {

// The run's ends of every process's channel and every job's console: a
// process must not hold another's open, or closing one would not reach
// its process.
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

// The exit status of a process waited for, or 128 + the signal that ended
// it (signal set then).
int wait_status(pid_t pid, int& signal) {
  int status = 0;
  signal = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 1;
  if (WIFSIGNALED(status)) {
    signal = WTERMSIG(status);
    return 128 + signal;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

void answer(job_process& p, char a) {
  if (p.refused) return;
  ssize_t n;
  do n = send(p.channel, &a, 1, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  if (n != 1) p.refused = true;
}

// Whether a worker may take the job: its input is only named, or is a
// regular file, whose descriptor it is given (offset: where its stream
// stands). Any other stream is read only by the process that opened it.
bool worker_may_take(const job_order& o, off_t& offset) {
  offset = 0;
  if (o.output.stream) return false;
  if (!o.input.stream) return true;
  const int fd = fileno(o.input.stream);
  struct stat st;
  if (fd < 0 || o.input.dos_eps || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  offset = ftello(o.input.stream);
  return offset >= 0;
}

// The input handed to a worker: the run's stream closed, a descriptor
// standing where it stood. -1 when none could be had (the stream kept).
int input_to_send(job_order& o, off_t offset) {
  if (!o.input.stream) return -1;
  const int fd = fcntl(fileno(o.input.stream), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return -1;
  close_file(o.input);
  lseek(fd, offset, SEEK_SET);
  return fd;
}

// A new process with its channels; 0 in the new process, -1 when none
// could be had (errno set).
pid_t fork_process(job_process& p, int keep) {
  int go[2], ask[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, go) != 0) return -1;
  if (pipe2(ask, O_CLOEXEC) != 0) {
    const int error = errno;
    close(go[0]);
    close(go[1]);
    errno = error;
    return -1;
  }
  // Nothing the run has buffered may be written twice.
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    for (int fd : {go[0], go[1], ask[0], ask[1]}) close(fd);
    errno = error;
    return -1;
  }
  if (pid == 0) {
    close(go[0]);
    close(ask[0]);
    begin_job_process(parent, go[1], ask[1], keep, run_fds);
    run_fds.clear();
    return 0;
  }
  close(go[1]);
  close(ask[1]);
  p.pid = pid;
  p.channel = go[0];
  p.requests = ask[0];
  keep_fd(p.channel);
  keep_fd(p.requests);
  return pid;
}

}  // namespace

job_table::~job_table() {
  // Every worker told at once that the run is over, then each waited for.
  for (job_process& p : processes_) close_fd(p.channel);
  for (job_process& p : processes_) {
    close_fd(p.requests);
    int signal = 0;
    if (p.pid > 0) wait_status(p.pid, signal);
  }
}

job_process* job_table::idle_worker() {
  for (job_process& p : processes_)
    if (!p.for_one && !p.job && !p.refused && p.channel >= 0) return &p;
  return nullptr;
}

std::size_t job_table::at_work() const {
  std::size_t n = 0;
  for (const file_job& job : jobs_) n += job.pid >= 0 && !job.ended;
  return n;
}

job_process* job_table::worker_for(const file_job& job, job_source& source, bool& failed) {
  failed = false;
  if (job_process* idle = idle_worker()) return idle;
  std::size_t workers = 0;
  for (const job_process& p : processes_) workers += !p.for_one;
  if (RUVEK_NEVER(workers > most_) || workers == most_) return nullptr;
  job_process p;
  const int input = job.order.input.stream ? fileno(job.order.input.stream) : -1;
  const pid_t pid = fork_process(p, -1);
  if (pid == 0) {
    if (input >= 0) close(input);  // the run's own stream, not this process's
    worker_loop(source);
  }
  failed = pid < 0;
  if (failed) return nullptr;
  processes_.push_back(p);
  return &processes_.back();
}

bool job_table::give_to_worker(file_job& job, job_process& worker, int console, off_t offset) {
  const int input = input_to_send(job.order, offset);
  if (send_order(worker.channel, job.order, console, input)) {
    if (input >= 0) close(input);
    worker.job = &job;
    job.pid = worker.pid;
    job.console_fd = console;
    return true;
  }
  // A worker that has gone: the input is read again from where it stood.
  process_ended(worker);
  drop_ended();
  if (input >= 0) {
    job.order.input.stream = fdopen(input, "rb");
    if (!job.order.input.stream) close(input);
  }
  return false;
}

bool job_table::start_alone(file_job& job, job_source& source, int console) {
  job_process p;
  p.for_one = true;
  const pid_t pid = fork_process(p, console);
  if (pid == 0) std::exit(run_order([&] { return source.work(job.order); }, console));
  if (pid < 0) return false;
  p.job = &job;
  job.pid = pid;
  job.console_fd = console;
  processes_.push_back(p);
  return true;
}

bool job_table::start(job_source& source) {
  // make_room keeps the jobs in line within twice most.
  if (!RUVEK_ALWAYS(!jobs_.empty() && jobs_.size() <= 2 * most_)) return false;
  file_job& job = jobs_.back();
  int console = capture_ ? kept_console() : -1;
  if (capture_ && console < 0) return false;
  keep_fd(console);
  off_t offset = 0;
  bool started = false, failed = false;
  if (worker_may_take(job.order, offset)) {
    const bool had_input = job.order.input.stream != nullptr;
    if (job_process* worker = worker_for(job, source, failed))
      started = give_to_worker(job, *worker, console, offset);
    // A worker that had gone took the input only if it could not be read again.
    failed |= !started && had_input && !job.order.input.stream;
  }
  if (!started && !failed) started = start_alone(job, source, console);
  if (started) return true;
  const int error = errno;
  close_fd(console);
  errno = error;
  return false;
}

void job_table::process_ended(job_process& p) {
  close_fd(p.channel);
  close_fd(p.requests);
  int signal = 0;
  const int status = p.pid > 0 ? wait_status(p.pid, signal) : 1;
  p.pid = -1;
  if (!p.job) return;
  // A job whose process ended without saying so: ended by its exit.
  p.job->ended = true;
  p.job->status = status;
  p.job->signal = signal;
  p.job = nullptr;
}

void job_table::drop_ended() {
  std::erase_if(processes_, [](const job_process& p) { return p.pid < 0; });
}

// The requests read so far: "T" for the turn, "P" new file NUL target NUL
// for a new file handed over, "E" and its status for the job's end.
void job_table::take_requests(job_process& p) {
  while (!p.asked.empty()) {
    const char what = p.asked[0];
    if (what == 'T' || what == 'E') {
      if (what == 'E' && p.asked.size() < 2) return;
      file_job* job = p.job;
      if (RUVEK_NEVER(!job)) return;
      if (what == 'T') {
        job->wants_turn = true;
        p.asked.erase(0, 1);
        continue;
      }
      job->status = static_cast<unsigned char>(p.asked[1]);
      if (RUVEK_NEVER(job->status > static_cast<int>(job_outcome::refused)))
        job->status = static_cast<int>(job_outcome::failed);
      job->ended = true;
      p.job = nullptr;
      p.asked.erase(0, 2);
      continue;
    }
    const std::size_t path_end = p.asked.find('\0', 1);
    if (path_end == std::string::npos) return;
    const std::size_t target_end = p.asked.find('\0', path_end + 1);
    if (target_end == std::string::npos) return;
    const std::string path = p.asked.substr(1, path_end - 1);
    const std::string target = p.asked.substr(path_end + 1, target_end - path_end - 1);
    p.asked.erase(0, target_end + 1);
    if (p.refused || RUVEK_NEVER(!p.job)) continue;  // refused: the job removes its file
    p.job->adopted_target = target;
    p.job->adopted = adopt_new_file(path);
    // At most twice most jobs wait with a new file: the slots are enough.
    answer(p, RUVEK_ALWAYS(p.job->adopted >= 0) ? 'a' : 'r');
  }
}

// Reads what the process said; false once it has ended.
bool job_table::read_requests(job_process& p) {
  char block[4096];
  const ssize_t n = read(p.requests, block, sizeof block);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) {
    process_ended(p);
    return false;
  }
  p.asked.append(block, static_cast<std::size_t>(n));
  take_requests(p);
  return true;
}

void job_table::serve(bool turn, std::size_t room) {
  std::vector<pollfd> fds;
  std::vector<std::size_t> of;
  for (;;) {
    if (!RUVEK_ALWAYS(!jobs_.empty())) return;
    file_job& oldest = jobs_.front();
    if (oldest.pid < 0) oldest.ended = true;
    if (turn && oldest.wants_turn && !oldest.turn_given) {
      oldest.turn_given = true;
      for (job_process& p : processes_)
        if (p.job == &oldest) answer(p, 'g');
    }
    if (oldest.ended || (room > 0 && at_work() < room)) return;
    fds.clear();
    of.clear();
    for (std::size_t i = 0; i < processes_.size(); ++i)
      if (processes_[i].job && processes_[i].requests >= 0) {
        fds.push_back({processes_[i].requests, POLLIN, 0});
        of.push_back(i);
      }
    if (fds.empty()) {
      // No process is left for the oldest: it has ended.
      oldest.ended = true;
      continue;
    }
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      oldest.ended = true;  // nothing more can be read from it
      continue;
    }
    bool gone = false;
    for (std::size_t i = 0; i < fds.size(); ++i)
      if (fds[i].revents) gone |= !read_requests(processes_[of[i]]);
    if (gone) drop_ended();
  }
}

void job_table::serve_oldest(bool turn) { serve(turn, 0); }

void job_table::make_room(const std::function<bool()>& turn,
                          const std::function<void()>& end_oldest) {
  // Twice most: no more new files wait than the run can adopt.
  const std::size_t kept = 2 * most_;
  for (;;) {
    while (!jobs_.empty() && (jobs_.front().ended || jobs_.front().pid < 0)) end_oldest();
    if (jobs_.size() >= kept) {
      end_oldest();
      continue;
    }
    if (at_work() < most_) return;
    serve(turn(), most_);
  }
}

void job_table::refuse_all() {
  for (job_process& p : processes_)
    if (!p.refused && p.channel >= 0) {
      p.refused = true;
      shutdown(p.channel, SHUT_WR);
    }
}

void show_file_job(file_job& job, bool show) {
  if (show) {
    show_bytes(job.order.planned);
    if (job.console_fd >= 0) show_console_file(job.console_fd);
    std::fflush(shown_on());
  }
  close_fd(job.console_fd);
}

bool put_job_output(file_job& job, bool keep, bool report) {
  if (job.adopted < 0) return true;
  const int slot = job.adopted;
  job.adopted = -1;
  if (!keep) {
    remove_adopted(slot);
    return true;
  }
  if (put_adopted_in_place(slot, job.adopted_target)) return true;
  if (report) {
    // As the job would have reported its own failed rename.
    const int error = errno;
    file_rec output;
    output.name = job.order.out_name;
    report_write_failure(output, error);
    std::fflush(shown_on());
  }
  return false;
}
