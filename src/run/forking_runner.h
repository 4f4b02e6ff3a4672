// The job runner of a run that does several files at once: each job's
// work done in another process (run/file_jobs.h), at most N at work, their
// consoles shown and their outputs put in place in list order.
#pragma once

#include <cstddef>

#include "run/file_jobs.h"
#include "run/job_runner.h"

class forking_runner : public job_runner {
 public:
  // most: the jobs at work at once; capture: whether each job's console is
  // kept until its turn (else it writes the run's console as it goes).
  forking_runner(std::size_t most, bool capture) : table_(most, capture) {}
  bool keeps_messages() const override { return true; }
  void make_room(const std::function<bool()>& turn,
                 const std::function<void()>& end_oldest) override;
  bool any_running() const override { return !table_.jobs().empty(); }
  bool meets_running(const std::vector<std::string>& names) const override;
  bool start(job_order& order, job_source& source) override;
  void add_refused(job_order&& order) override;
  job_order end_oldest(bool stopped, job_end& end) override;
  void refuse_all() override;

 private:
  job_table table_;
};
