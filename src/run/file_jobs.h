// Files converted at once, each in a process of its own: its console kept
// in a file of its own and shown whole, in order, once it has ended; its
// output put in place only when the run says so, in order, so that a file
// after one that failed leaves nothing behind.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "files/file_key.h"
#include "support/file_rec.h"

struct file_job {
  pid_t pid = -1;
  int console_fd = -1;  // the job's console, -1 when it writes the run's own
  int go_fd = -1;       // the write end of the job's go-ahead
  std::string planned;  // what the run showed while naming the job's files
  std::string out_name;
  file_key out_key;     // where its output goes
};

// Starts work in a new process, its console captured when capture is set.
// work's result is the process's exit status; the process waits for the
// go-ahead before it puts its output in place (and before it writes an
// output in place). Returns 0 when no process could be started.
int start_file_job(file_job& job, const std::function<int()>& work, bool capture);

// Lets the job put its output in place (go 1) or tells it not to (go 0).
void answer_file_job(file_job& job, int go);

// Waits for the job to end and shows what it planned and its console
// when show is set. Returns its exit status, or 128 + the signal that
// ended it (signal set then).
int end_file_job(file_job& job, bool show, int& signal);

// In a job's process: asks for the go-ahead, once; 1 when given.
int file_job_may_write();

// In a job's process: 1 when the output is written in place (a device, a
// FIFO, a file in a folder the user may not add to), not through a new
// file: it must not be written before the go-ahead.
int writes_in_place(const file_rec& output);

// Runs step with the console kept aside (in a quiet run, its plain
// lines); what it showed goes to shown.
int with_console_kept(const std::function<int()>& step, std::string& shown);

// Shows what with_console_kept kept, where it would have gone.
void show_kept(const std::string& shown);
