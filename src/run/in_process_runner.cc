#include "run/in_process_runner.h"

#include "support/checks.h"

void in_process_runner::make_room(const std::function<bool()>&,
                                  const std::function<void()>& end_oldest) {
  if (done_) end_oldest();
}

bool in_process_runner::start(job_order& order, job_source& source) {
  // One job at a time: make_room has ended the one before.
  if (RUVEK_NEVER(done_.has_value())) return false;
  job_end end;
  end.outcome = source.work(order);
  done_ = done_job{std::move(order), end};
  return true;
}

void in_process_runner::add_refused(job_order&& order) {
  job_end end;
  end.outcome = job_outcome::failed;
  if (RUVEK_NEVER(done_.has_value())) return;
  done_ = done_job{std::move(order), end};
}

job_order in_process_runner::end_oldest(bool, job_end& end) {
  if (!RUVEK_ALWAYS(done_.has_value())) {
    end.outcome = job_outcome::failed;
    return {};
  }
  end = done_->end;
  job_order order = std::move(done_->order);
  done_.reset();
  return order;
}
