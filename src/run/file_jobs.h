// Files converted at once, each in a process of its own: its console kept
// in memory and shown whole, in order, once it has ended; its
// new output file handed over to the run, which puts the outputs in place
// in order, so that a file after one that failed leaves nothing behind.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include "files/file_key.h"
#include "run/job_source.h"
#include "support/file_rec.h"

struct file_job {
  pid_t pid = -1;       // -1: a file refused before any process was started
  int console_fd = -1;  // the job's console, -1 when it writes the run's own
  int go_fd = -1;       // the run's answers to the job
  int ask_fd = -1;      // the job's requests to the run
  job_order order;      // what it does, and what naming it showed
  file_key out_key;     // where its output goes
  // What the job has asked and been answered.
  std::string asked;
  bool ended = false;        // it will ask nothing more
  bool wants_turn = false;   // to write an output in place
  bool turn_given = false;
  int adopted = -1;          // the new file it handed over (output_file)
  std::string adopted_target;
};

// Starts work in a new process, its console captured when capture is set.
// work's result is the process's exit status. The process hands its new
// output file over to the run (commit_output) and waits for its turn
// before it writes an output in place. Returns 0 when no process could be
// started, errno telling why (EMFILE, EAGAIN: a limit of the run's).
int start_file_job(file_job& job, const std::function<int()>& work, bool capture);

// Answers every job's requests until the oldest (jobs.front()) asks
// nothing more, or, when room is not 0, until fewer than room jobs are at
// work: a new file handed over is adopted at once; a turn is given to the
// oldest when turn is set.
void serve_file_jobs(std::deque<file_job>& jobs, bool turn, std::size_t room = 0);

// Waits until one more job may start: fewer than most at work, and fewer
// than twice most not yet ended in order (their new files, each held
// until its turn, stay within what the run adopts). A job that has ended
// frees its place at once, though the jobs before it still work; the
// ended ones at the front are ended in order (end_oldest) as soon as they
// may be. turn: whether the oldest may be given its turn.
void make_room_for_job(std::deque<file_job>& jobs, std::size_t most,
                       const std::function<bool()>& turn,
                       const std::function<void()>& end_oldest);

// Tells the job that nothing it asks will be granted: it removes its new
// file and writes nothing in place.
void refuse_file_job(file_job& job);

// Waits for the job to end and shows what it planned and its console when
// show is set. Returns its exit status, or 128 + the signal that ended it
// (signal set then). Its new file stays adopted (put_job_output).
int end_file_job(file_job& job, bool show, int& signal);

// Puts the new file the job handed over in place (keep) or removes it.
// Returns 0 when the rename failed; the failure is then reported as a
// failed write of the output when report is set.
int put_job_output(file_job& job, bool keep, bool report);

// In a job's process: asks for the turn to write in place, once; 1 when
// given.
int file_job_may_write();

// In a job's process: 1 when the output is written in place (a device, a
// FIFO, a file in a folder the user may not add to), not through a new
// file: it must not be written before the job's turn.
int writes_in_place(const file_rec& output);

// Runs step with the console kept aside (in a quiet run, its quiet
// lines); what it showed goes to shown.
int with_console_kept(const std::function<int()>& step, std::string& shown);

// Shows what with_console_kept kept, where it would have gone.
void show_kept(const std::string& shown);
