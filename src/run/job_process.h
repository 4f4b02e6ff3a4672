// The job's side of a process that does a run's jobs (run/file_jobs.h):
// a worker taking one order after another, or a process for one job; its
// requests to the run (the turn to write in place, its new output handed
// over) and its job's end.
#pragma once

#include <sys/types.h>

#include <functional>
#include <vector>

#include "run/job_source.h"
#include "support/file_rec.h"

// In a new process: its channels to the run (channel: orders and answers
// in; requests: requests out). Only keep of the run's descriptors run_fds
// stays open; the run's adopted files are not its own, and it ends with
// the run.
void begin_job_process(pid_t parent, int channel, int requests, int keep,
                       const std::vector<int>& run_fds);

// Does one job's work, its console (when console is not -1) kept in that
// file. Returns its exit status; every stream flushed.
int run_order(const std::function<job_outcome()>& work, int console);

// A worker's life: each order received is done, its end said; the process
// ends when the run sends no more.
[[noreturn]] void worker_loop(job_source& source);

// In a job's process: asks for the turn to write in place, once a job;
// true when given.
bool file_job_may_write();

// In a job's process: true when the output is written in place (a device,
// a FIFO, a file in a folder the user may not add to), not through a new
// file: it must not be written before the job's turn.
bool writes_in_place(const file_rec& output);
