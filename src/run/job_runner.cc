#include "run/job_runner.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/console_out.h"
#include "run/kept_console.h"

namespace {

struct job_loop {
  job_source& source;
  job_runner& runner;
  int signal = 0;  // the first that ended a job's process before the run stopped

  void end_oldest() {
    const bool was_stopped = source.stopped();
    job_end end;
    const job_order order = runner.end_oldest(was_stopped, end);
    source.ended(order, end);
    if (was_stopped) return;
    if (end.signal) signal = end.signal;
    if (source.stopped()) runner.refuse_all();
  }

  void end_all() {
    while (runner.any_running()) end_oldest();
  }

  // A job no process could be had for: once the jobs before it have
  // ended, it is done here, in the run itself.
  void run_here(job_order& order, int why) {
    end_all();
    if (source.stopped()) return;
    show_kept(order.planned);
    job_end end;
    end.outcome = source.work(order);
    end.no_process = why;
    source.ended(order, end);
  }

  next_job name(job_order& order) {
    if (!runner.keeps_messages()) return source.name_next(order);
    next_job named = next_job::none;
    with_console_kept([&] { named = source.name_next(order); }, order.planned);
    return named;
  }

  // The next job's files may be ones that running jobs write: its naming
  // must then see what the jobs before it leave.
  void wait_for_clash() {
    if (!runner.any_running()) return;
    std::vector<std::string> names;
    if (!source.next_names(names) || runner.meets_running(names)) end_all();
  }
};

}  // namespace

int run_jobs(job_source& source, job_runner& runner) {
  job_loop loop{source, runner};
  std::string last_shown;  // what naming showed when it named no more
  while (!source.stopped()) {
    runner.make_room([&] { return !source.stopped(); }, [&] { loop.end_oldest(); });
    if (source.stopped()) break;
    loop.wait_for_clash();
    if (source.stopped()) break;
    job_order order;
    const next_job named = loop.name(order);
    if (named == next_job::none) {
      last_shown = order.planned;
      break;
    }
    if (named == next_job::refused) {
      runner.add_refused(std::move(order));
      continue;
    }
    if (!runner.start(order, source)) loop.run_here(order, errno);
  }
  loop.end_all();
  if (loop.signal) {
    // As the run that did the job itself would have died.
    std::fflush(console_out());
    std::signal(loop.signal, SIG_DFL);
    std::raise(loop.signal);
  }
  if (!source.stopped()) show_kept(last_shown);
  return source.finish();
}
