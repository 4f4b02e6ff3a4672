// The jobs of a run over the command line's one file or over the pairs of
// a directory list, in list order, each converted or encoded by the run's
// own step.
#pragma once

#include <functional>

#include "files/run_names.h"
#include "run/display.h"
#include "run/job_source.h"

// What a run does with one pair once its files are open and its file box
// drawn; first: the run's first file. Returns false after a failure it has
// reported, both files ended.
using pair_step = std::function<bool(file_rec& input, file_rec& output, bool first)>;

// The files the run opened (open_run_files): input and output of the first
// pair, and in a directory run (dir_mode) the list, whose later pairs are
// named from names. counts: the counters the file box shows, and the run's
// "Done" when it did one file of more than 100000 characters.
struct list_run {
  file_rec& input;
  file_rec& output;
  file_rec& directory;
  bool dir_mode;
  run_names& names;
  run_counters& counts;
};

class list_source : public job_source {
 public:
  // forks: whether each job is done by another process, which opens the
  // output itself (the first pair's, already open, is let go).
  list_source(const list_run& run, pair_step step, bool forks);
  bool stopped() const override { return ended_; }
  bool next_names(std::vector<std::string>& names) override;
  next_job name_next(job_order& order) override;
  job_outcome work(job_order& order) override;
  void ended(const job_order& order, const job_end& end) override;
  int finish() override;

 private:
  list_run run_;
  pair_step step_;
  bool forks_;
  bool first_ = true;
  bool ended_ = false;     // a pair ended the run: nothing after it shows
  bool failed_ = false;    // ... with no "Done"
  bool named_all_ = false; // naming stopped (list_done tells why)
  int list_done_ = 1;      // the list was read to its end
  std::size_t stop_at_ = 0;  // the list just past the entry that ended the run
};
