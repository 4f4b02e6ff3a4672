// The job runner with a source of its own: jobs ended in list order with
// their consoles, done here or by a few long-lived workers, a job that
// fails, a job refused when named, and a worker that a signal ends.
#include "run/job_runner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/console_out.h"
#include "run/forking_runner.h"
#include "run/in_process_runner.h"

namespace {

// What a scripted job does.
enum class act { convert, fail, refuse, die };

struct scripted {
  act what = act::convert;
  int micros = 0;  // how long its work takes
};

// Jobs named from a script; each one's work shows its number and its
// process, and the run's end record of each is kept in list order.
class script_source : public job_source {
 public:
  explicit script_source(std::vector<scripted> script) : script_(std::move(script)) {}
  bool stopped() const override { return stopped_; }
  bool next_names(std::vector<std::string>&) override { return true; }

  next_job name_next(job_order& order) override {
    if (next_ >= script_.size()) return next_job::none;
    order.word = std::to_string(next_);
    order.out_name = "out" + order.word;
    const act what = script_[next_++].what;
    if (what != act::refuse) return next_job::named;
    std::fprintf(console_out(), "refused %s\n", order.word.c_str());
    return next_job::refused;
  }

  job_outcome work(job_order& order) override {
    const scripted& s = script_[std::stoul(order.word)];
    usleep(static_cast<useconds_t>(s.micros));
    if (s.what == act::die) raise(SIGUSR1);
    std::fprintf(console_out(), "job %s in %d\n", order.word.c_str(), static_cast<int>(getpid()));
    return s.what == act::fail ? job_outcome::failed : job_outcome::done;
  }

  void ended(const job_order& order, const job_end& end) override {
    ended_.push_back(order.word + (end.outcome == job_outcome::done ? " done" : " failed"));
    if (end.signal) stopped_ = true;
  }

  int finish() override { return 7; }

  std::vector<std::string> ended_;

 private:
  std::vector<scripted> script_;
  std::size_t next_ = 0;
  bool stopped_ = false;
};

struct run_seen {
  int status = -1;
  std::string console;
};

// Runs the script through the runner with the console in a file.
run_seen run_script(script_source& source, job_runner& runner) {
  std::FILE* console = std::tmpfile();
  std::FILE* before = console_out();
  set_console_out(console);
  run_seen seen;
  seen.status = run_jobs(source, runner);
  std::fflush(console);
  set_console_out(before);
  std::rewind(console);
  for (int c; (c = std::getc(console)) != EOF;) seen.console += static_cast<char>(c);
  std::fclose(console);
  return seen;
}

// The numbers of the jobs the console shows, in order, and the processes
// they ran in.
void read_console(const std::string& console, std::vector<std::string>& jobs,
                  std::set<long>& processes) {
  std::size_t at = 0;
  while ((at = console.find("job ", at)) != std::string::npos) {
    const std::size_t in = console.find(" in ", at);
    const std::size_t end = console.find('\n', in);
    jobs.push_back(console.substr(at + 4, in - at - 4));
    processes.insert(std::stol(console.substr(in + 4, end - in - 4)));
    at = end;
  }
}

std::vector<scripted> mixed_script() {
  // Early jobs slow, later ones quick: they end out of list order.
  std::vector<scripted> s;
  for (int i = 0; i < 12; ++i) s.push_back({act::convert, (12 - i) * 2000});
  s[4].what = act::fail;
  s[7].what = act::refuse;
  return s;
}

const std::vector<std::string> mixed_ends = {
    "0 done", "1 done", "2 done",   "3 done",  "4 failed", "5 done",
    "6 done", "7 failed", "8 done", "9 done", "10 done",  "11 done"};

}  // namespace

TEST(JobRunner, InTheRunsProcessEveryJobEndsInOrder) {
  script_source source(mixed_script());
  in_process_runner runner;
  const run_seen seen = run_script(source, runner);
  EXPECT_EQ(seen.status, 7);
  EXPECT_EQ(source.ended_, mixed_ends);
  std::vector<std::string> jobs;
  std::set<long> processes;
  read_console(seen.console, jobs, processes);
  EXPECT_EQ(jobs, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "8", "9", "10", "11"}));
  EXPECT_EQ(processes, std::set<long>{static_cast<long>(getpid())});
  EXPECT_NE(seen.console.find("job 6 in " + std::to_string(getpid()) + "\nrefused 7\njob 8"),
            std::string::npos)
      << seen.console;
}

TEST(JobRunner, AFewWorkersDoEveryJobAndShowThemInOrder) {
  for (const std::size_t most : {1u, 3u}) {
    script_source source(mixed_script());
    forking_runner runner(most, true);
    const run_seen seen = run_script(source, runner);
    EXPECT_EQ(seen.status, 7);
    EXPECT_EQ(source.ended_, mixed_ends) << most;
    std::vector<std::string> jobs;
    std::set<long> processes;
    read_console(seen.console, jobs, processes);
    EXPECT_EQ(jobs, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "8", "9", "10", "11"}))
        << most;
    // Long-lived workers: no more processes than jobs at once, none of
    // them the run's.
    EXPECT_LE(processes.size(), most) << seen.console;
    EXPECT_EQ(processes.count(static_cast<long>(getpid())), 0u);
    // A refused job's message stands in its turn, between its neighbours'.
    const std::size_t refused = seen.console.find("refused 7\n");
    EXPECT_LT(seen.console.find("job 6 in"), refused) << seen.console;
    EXPECT_GT(seen.console.find("job 8 in"), refused) << seen.console;
  }
}

TEST(JobRunner, AWorkerEndedByASignalEndsTheRunByItAfterTheJobsBefore) {
  // In a child: the run raises the signal again, ending its process. Its
  // console goes to a file that outlives it.
  char path[] = "/tmp/ruvek-job-runner-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::vector<scripted> script(8, {act::convert, 0});
    script[0].micros = 30000;  // the jobs after it end first
    script[3].what = act::die;
    script_source source(script);
    forking_runner runner(3, true);
    set_console_out(fdopen(fd, "w"));
    run_jobs(source, runner);  // not expected to return
    _exit(99);
  }
  close(fd);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  std::string console;
  if (std::FILE* f = std::fopen(path, "r")) {
    for (int c; (c = std::getc(f)) != EOF;) console += static_cast<char>(c);
    std::fclose(f);
  }
  unlink(path);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGUSR1);
  std::vector<std::string> jobs;
  std::set<long> processes;
  read_console(console, jobs, processes);
  // The jobs before the one that died are shown; none after it is.
  EXPECT_EQ(jobs, (std::vector<std::string>{"0", "1", "2"})) << console;
}
