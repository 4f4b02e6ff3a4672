// The job runner of a run that does one file at a time: each job's work
// done in the run's own process, its messages shown as they come.
#pragma once

#include <optional>

#include "run/job_runner.h"

class in_process_runner : public job_runner {
 public:
  bool keeps_messages() const override { return false; }
  void make_room(const std::function<bool()>& turn,
                 const std::function<void()>& end_oldest) override;
  bool any_running() const override { return done_.has_value(); }
  bool meets_running(const std::vector<std::string>&) const override { return false; }
  bool start(job_order& order, job_source& source) override;
  void add_refused(job_order&& order) override;
  job_order end_oldest(bool stopped, job_end& end) override;
  void refuse_all() override {}

 private:
  struct done_job {
    job_order order;
    job_end end;
  };
  std::optional<done_job> done_;  // the job done, until it is ended
};
