// The one loop over a run's files: a source (run/job_source.h) names the
// jobs in list order and a runner does them, in the run's own process or
// in others, and ends them in that order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "run/job_source.h"

class job_runner {
 public:
  virtual ~job_runner() = default;
  // Whether naming a job keeps its messages aside (job_order::planned),
  // to be shown in its turn, after those of the jobs before it.
  virtual bool keeps_messages() const = 0;
  // Waits until one more job may start, ending the oldest ones through
  // end_oldest; turn tells whether the oldest may write in place.
  virtual void make_room(const std::function<bool()>& turn,
                         const std::function<void()>& end_oldest) = 0;
  virtual bool any_running() const = 0;
  // Whether one of the names may be a file that a running job writes.
  virtual bool meets_running(const std::vector<std::string>& names) const = 0;
  // Starts the job's work (source.work); false when no process could be
  // had for it (errno says why): the job is then the caller's.
  virtual bool start(job_order& order, job_source& source) = 0;
  // Puts a job refused when named in line, to be shown in its turn.
  virtual void add_refused(job_order&& order) = 0;
  // Ends the oldest job: its messages shown and its output put in place
  // unless the run has stopped. Needs any_running().
  virtual job_order end_oldest(bool stopped, job_end& end) = 0;
  // Tells every job still in line that nothing it asks will be granted.
  virtual void refuse_all() = 0;
};

// Runs every job the source names through the runner and returns the
// source's status. A job whose process a signal ended ends the run by the
// same signal, once the jobs before it have been shown.
int run_jobs(job_source& source, job_runner& runner);
