// What a kind of run gives the job runner (run/job_runner.h): its jobs in
// list order, the work of each, and what the run makes of each as it ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/file_rec.h"

// How a job's work ended; carried as the exit status of the process that
// did it.
enum class job_outcome : int {
  done = 0,       // converted, its output written
  failed = 1,     // reported: a file that could not be converted
  no_output = 2,  // its output could not be opened (reported)
  refused = 3,    // told not to write its output in place
};

// One job as its source named it.
struct job_order {
  std::string word;         // --each: the name as given
  file_rec input;           // its input: opened when named, or only named
  file_rec output;          // its output: named, opened by its work unless open
  bool first = false;       // the run's first file
  std::string out_name;     // where its output goes
  std::size_t list_at = 0;  // a directory list, just past its entry
  std::string planned;      // what naming it showed, kept for its turn
};

// How a job ended, as the runner saw it.
struct job_end {
  job_outcome outcome = job_outcome::done;
  int signal = 0;      // the signal that ended the process doing it, else 0
  int no_process = 0;  // errno when it ran in the run itself, for want of a process
};

// What naming the next job gave.
enum class next_job {
  named,    // a job to start
  refused,  // a job refused when named: its messages shown in its turn
  none,     // the run names no more (the list's end, or a pair that stops it)
};

class job_source {
 public:
  virtual ~job_source() = default;
  // Whether a job has ended the run: nothing after it shows.
  virtual bool stopped() const = 0;
  // The names the next job may read or write, for the check against the
  // outputs of running jobs; false when it depends on more than names.
  virtual bool next_names(std::vector<std::string>& names) = 0;
  // Names the next job; its messages go to the console as it is now.
  virtual next_job name_next(job_order& order) = 0;
  // The job's work, in the run's process or another.
  virtual job_outcome work(job_order& order) = 0;
  // A job has ended, in list order.
  virtual void ended(const job_order& order, const job_end& end) = 0;
  // After the last job: the closing messages; returns the run's status.
  virtual int finish() = 0;
};
