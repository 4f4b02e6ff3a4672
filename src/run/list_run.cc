/*
 * Chooses where a run's jobs are done: a directory list with jobs above 1 goes to other processes,
 * anything else stays in this one.
 */
#include "run/list_run.h"

#include <cstddef>
#include <utility>

#include "run/forking_runner.h"
#include "run/in_process_runner.h"

int run_list(const list_run& run, int jobs, pair_step step) {
  // Only a list has files to do at once.
  if (run.dir_mode && jobs > 1) {
    list_source source(run, std::move(step), true);
    forking_runner runner(static_cast<std::size_t>(jobs), true);
    return run_jobs(source, runner);
  }
  list_source source(run, std::move(step), false);
  in_process_runner runner;
  return run_jobs(source, runner);
}
