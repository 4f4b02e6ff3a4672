// The job table of a run that converts files at once: the jobs in list
// order and the processes doing them. A job goes to a long-lived worker
// (at most N of them, each taking one job after another), or, when its
// input is one that only the process that opened it may read (a pipe, a
// device, a DOS EPS section), to a process of its own. Each job's console
// is kept in memory and shown whole, in order, once it has ended; its new
// output file is handed over to the run, which puts the outputs in place
// in order, so that a file after one that failed leaves nothing behind.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "files/file_key.h"
#include "run/job_source.h"
#include "support/file_rec.h"

struct file_job {
  pid_t pid = -1;       // its process; -1: refused before any process was given it
  int console_fd = -1;  // its console, -1 when it writes the run's own
  job_order order;      // what it does, and what naming it showed
  file_key out_key;     // where its output goes
  // What the job has asked and been answered.
  bool ended = false;        // it will ask nothing more
  bool wants_turn = false;   // to write an output in place
  bool turn_given = false;
  int adopted = -1;          // the new file it handed over (output_file)
  std::string adopted_target;
  int status = 1;            // once ended: its work's exit status, or 128 + signal
  int signal = 0;            // the signal that ended its process
};

// A process that does jobs: a worker, or a process for one job.
struct job_process {
  pid_t pid = -1;
  int channel = -1;          // the run's end of its orders and answers
  int requests = -1;         // ... and of its requests
  bool for_one = false;      // it ends with its job
  bool refused = false;      // nothing it asks is granted any more
  file_job* job = nullptr;   // the job at work, else idle
  std::string asked;         // requests read, not yet taken
};

class job_table {
 public:
  // most: the jobs at work at once; capture: whether consoles are kept.
  job_table(std::size_t most, bool capture) : most_(most), capture_(capture) {}
  ~job_table();
  job_table(const job_table&) = delete;
  job_table& operator=(const job_table&) = delete;

  std::deque<file_job>& jobs() { return jobs_; }
  const std::deque<file_job>& jobs() const { return jobs_; }

  // Starts the job at the back of jobs() (source.work, in a worker or a
  // process of its own). Returns false when no process could be had,
  // errno telling why (EMFILE, EAGAIN: a limit of the run's); the job is
  // then still at the back.
  bool start(job_source& source);

  // Waits until one more job may start: fewer than most at work, and
  // fewer than twice most not yet ended in order (their new files, each
  // held until its turn, stay within what the run adopts). A job that has
  // ended frees its place at once, though the jobs before it still work;
  // the ended ones at the front are ended in order (end_oldest) as soon as
  // they may be. turn: whether the oldest may be given its turn.
  void make_room(const std::function<bool()>& turn, const std::function<void()>& end_oldest);

  // Answers every request until the oldest job asks nothing more: a new
  // file handed over is adopted at once; a turn is given to the oldest
  // when turn is set.
  void serve_oldest(bool turn);

  // Tells every process that nothing it asks will be granted: its job
  // removes its new file and writes nothing in place.
  void refuse_all();

 private:
  job_process* worker_for(const file_job& job, job_source& source, bool& failed);
  bool give_to_worker(file_job& job, job_process& worker, int console, off_t offset);
  bool start_alone(file_job& job, job_source& source, int console);
  void serve(bool turn, std::size_t room);
  bool read_requests(job_process& p);
  void take_requests(job_process& p);
  void process_ended(job_process& p);
  void drop_ended();
  job_process* idle_worker();
  std::size_t at_work() const;

  std::size_t most_;
  bool capture_;
  std::deque<file_job> jobs_;           // in list order
  std::vector<job_process> processes_;  // workers and processes for one job
};

// Shows what the job planned and its console when show is set (its status
// is in job.status). Its new file stays adopted (put_job_output).
void show_file_job(file_job& job, bool show);

// Puts the new file the job handed over in place (keep) or removes it.
// Returns false when the rename failed; the failure is then reported as a
// failed write of the output when report is set.
bool put_job_output(file_job& job, bool keep, bool report);
