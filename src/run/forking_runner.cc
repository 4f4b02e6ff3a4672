#include "run/forking_runner.h"

#include <utility>

#include "support/checks.h"

namespace {

// The outcome a job's exit status stands for.
job_outcome outcome_of(int status) {
  switch (status) {
    case static_cast<int>(job_outcome::done): return job_outcome::done;
    case static_cast<int>(job_outcome::no_output): return job_outcome::no_output;
    case static_cast<int>(job_outcome::refused): return job_outcome::refused;
    default: return job_outcome::failed;
  }
}

}  // namespace

void forking_runner::make_room(const std::function<bool()>& turn,
                               const std::function<void()>& end_oldest) {
  table_.make_room(turn, end_oldest);
}

bool forking_runner::meets_running(const std::vector<std::string>& names) const {
  for (const std::string& name : names) {
    const file_key key = key_of(name);
    for (const file_job& job : table_.jobs())
      if (job.pid >= 0 && keys_meet(key, job.out_key)) return true;
  }
  return false;
}

bool forking_runner::start(job_order& order, job_source& source) {
  std::deque<file_job>& jobs = table_.jobs();
  jobs.emplace_back();
  file_job& job = jobs.back();
  job.order = order;
  job.out_key = key_of(order.out_name);
  if (!table_.start(source)) {
    // The input stays the caller's, where the job left it.
    order.input = job.order.input;
    jobs.pop_back();
    return false;
  }
  // The input is the job's now.
  close_file(job.order.input);
  order.input.stream = nullptr;
  return true;
}

void forking_runner::add_refused(job_order&& order) {
  file_job job;
  job.order = std::move(order);
  table_.jobs().push_back(std::move(job));  // no process: it ends as failed, shown in its turn
}

job_order forking_runner::end_oldest(bool stopped, job_end& end) {
  std::deque<file_job>& jobs = table_.jobs();
  if (!RUVEK_ALWAYS(!jobs.empty())) {
    end.outcome = job_outcome::failed;
    return {};
  }
  table_.serve_oldest(!stopped);
  file_job job = std::move(jobs.front());
  jobs.pop_front();
  show_file_job(job, !stopped);
  int status = job.status;
  end.signal = job.signal;
  // The output of a file that ends the run by text that cannot be broken
  // stands, as far as it goes, as in the run one file at a time.
  if (!put_job_output(job, !stopped && end.signal == 0, !stopped && status == 0) && status == 0)
    status = static_cast<int>(job_outcome::failed);
  end.outcome = outcome_of(status);
  return std::move(job.order);
}

void forking_runner::refuse_all() { table_.refuse_all(); }
