#include "run/job_process.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "files/openfile.h"
#include "files/output_file.h"
#include "platform/console_out.h"
#include "run/job_wire.h"
#include "run/kept_console.h"
#include "support/run_report.h"

namespace {

// In a job's process: its ends of the channels to the run (the run's
// orders and answers come in, its requests go out), and the answer to its
// job's turn.
int run_channel = -1;
int request_channel = -1;
int turn_answer = -1;

// In a job's process: a request, and the run's one-character answer (0
// when the run has gone or refuses).
char ask_run(const std::string& request) {
  if (run_channel < 0 || !write_all(request_channel, request)) return 0;
  char answer = 0;
  return read_all(run_channel, &answer, 1) ? answer : 0;
}

int hand_over(const char* new_path, const char* target) {
  std::string request = "P";
  request += new_path;
  request += '\0';
  request += target;
  request += '\0';
  return ask_run(request) == 'a' ? commit_handed_over : commit_refused;
}

}  // namespace

void begin_job_process(pid_t parent, int channel, int requests, int keep,
                       const std::vector<int>& run_fds) {
  // The run's adopted files are not this process's to remove.
  forget_adopted_files();
  // A job outlives no run: when the run ends, it ends too (its new file
  // removed by its own handler).
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(1);
  for (int fd : run_fds)
    if (fd != keep) close(fd);
  run_channel = channel;
  request_channel = requests;
  set_commit_gate(hand_over);
}

int run_order(const std::function<job_outcome()>& work, int console) {
  std::FILE* kept = console >= 0 ? fdopen(console, "w+") : nullptr;
  if (!kept && console >= 0) close(console);
  std::FILE* const run_console = console_out();
  const bool quiet = quiet_run();
  if (kept) send_console_to(kept, quiet);
  turn_answer = -1;
  const int status = static_cast<int>(work());
  std::fflush(nullptr);
  if (kept) {
    send_console_to(quiet ? stderr : run_console, quiet);
    std::fclose(kept);
  }
  return status;
}

void worker_loop(job_source& source) {
  const int channel = run_channel, requests = request_channel;
  for (;;) {
    job_order order;
    int console = -1;
    const received got = receive_order(channel, order, console);
    if (got == received::run_over) std::exit(0);
    const int status = run_order(
        [&] {
          if (got == received::order) return source.work(order);
          report_read_error(order.input.name);
          return job_outcome::failed;
        },
        console);
    const std::string end{'E', static_cast<char>(status)};
    if (!write_all(requests, end)) std::exit(0);
  }
}

bool file_job_may_write() {
  if (turn_answer < 0) turn_answer = run_channel < 0 || ask_run("T") == 'g';
  return turn_answer == 1;
}

bool writes_in_place(const file_rec& output) {
  struct stat open, named;
  if (!output.stream || fstat(fileno(output.stream), &open) != 0) return true;
  // A name not there yet is made by the rename of the new file.
  if (stat(output.name.c_str(), &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
