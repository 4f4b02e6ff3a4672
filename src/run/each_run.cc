#include "run/each_run.h"

#include <cstring>
#include <cstdio>
#include <vector>

#include "files/file_names.h"
#include "files/listed_inputs.h"
#include "files/output_file.h"
#include "files/output_names.h"
#include "platform/console_out.h"
#include "run/convert_pair.h"
#include "run/encode_run.h"
#include "run/job_process.h"
#include "run/forking_runner.h"
#include "run/job_runner.h"
#include "support/bell_message.h"
#include "support/run_report.h"
#include "support/visible_text.h"

namespace {

struct each_names {
  std::string word, input, output;
};

// The names a run over word alone would take.
each_names names_of(const std::string& word) {
  run_names n;
  n.default_in_ext = ".ps";
  n.default_out_ext = ".out";
  split_name(word, n.in_base, n.in_ext);
  if (n.in_ext.empty()) n.in_ext = n.default_in_ext;
  std::string program = "ruvek", name = word;
  char* argv[] = {program.data(), name.data(), nullptr};
  single_output_name(2, argv, n);
  return {word, n.in_base + n.in_ext, n.out_base + n.out_ext};
}

// The job of one name: its files opened as a run over the name opens them
// (a directory file taken for plain PostScript), then converted.
job_outcome each_job(conversion& c, const command_line& asked, const std::string& word) {
  command_line alone = asked;
  alone.names = {word};
  run_names names;
  names.default_in_ext = ".ps";
  names.default_out_ext = ".out";
  file_rec input, output, directory;
  int dir_mode = 0;
  if (!open_run_files(alone, ftype_binary, names, input, output, directory, dir_mode))
    return job_outcome::failed;
  if (writes_in_place(output) && !file_job_may_write()) {
    std::fclose(input.stream);
    discard_output(output);
    return job_outcome::failed;
  }
  const bool done =
      encodes_every_file(asked.options.encode)
          ? encode_run(asked.options, input, output, directory, dir_mode, names) == 0
          : convert_pair(c, input, output, names.input_ahead, 1) != 0;
  return done ? job_outcome::done : job_outcome::failed;
}

// The earlier name whose output is n's, or "".
std::string earlier_writer(const each_names& n, const std::vector<each_names>& all) {
  const file_key key = key_of(n.output);
  for (const each_names& e : all) {
    if (&e == &n) break;
    if (keys_meet(key, key_of(e.output))) return e.input;
  }
  return "";
}

// Refuses an output that another name's file is, or that an earlier file
// has been converted into (a name given twice says so; two inputs that
// would write the same output are both named).
bool allowed_among_others(const each_names& n, const std::vector<each_names>& all,
                         listed_inputs& listed) {
  const file_rec input{nullptr, n.input};
  const int twice = note_pair_input(input, listed);
  const int written = is_written_output(n.output, listed);
  if (!written && !is_listed_input(n.output, listed)) return true;
  const std::string writer = written ? earlier_writer(n, all) : "";
  if (written && twice)
    report_problem(n.input, no_line, "is named twice",
                   "\n" + visible_text(n.input) + " is named twice\n\n");
  else if (!writer.empty())
    report_problem(n.input, no_line,
                   "would write " + visible_text(n.output) + ", as " +
                       visible_text(writer) + " does",
                   "\n" + visible_text(writer) + " and " + visible_text(n.input) +
                       " would both write " + visible_text(n.output) + "\n\n");
  else
    report_problem(n.output, no_line, "cannot allow infile = outfile",
                   "\nCannot allow infile = outfile\n\n");
  return false;
}

// After a run in which files failed: how many, in a quiet run too.
void report_failed_count(int failed, std::size_t named) {
  if (failed == 0) return;
  const std::string text = std::to_string(failed) + " of " + std::to_string(named) +
                           (named == 1 ? " named file" : " named files") + " failed";
  if (!report_quiet_line("", no_line, text))
    bell_message(0, console_out(), "\n" + text + "\n");
}

// After a file converted in the run itself has failed: the limit that
// kept it from a process of its own, which may be the failure's cause.
void report_no_process(const std::string& input, int why) {
  const char* limit = why == EMFILE   ? "the run's limit of open files (ulimit -n)"
                      : why == EAGAIN ? "the limit of processes (ulimit -u)"
                      : why == ENFILE ? "the system's limit of open files"
                                      : nullptr;
  const std::string text = std::string("had no process of its own: ") +
                           (limit ? std::string(limit) + " was reached"
                                  : std::string(std::strerror(why)));
  report_warning(input, text, "Note: " + visible_text(input) + " " + text + ".\n");
}

// The jobs of --each: one for each name, in the order given.
class each_source : public job_source {
 public:
  each_source(conversion& c, const command_line& asked) : c_(c), asked_(asked) {
    for (const std::string& word : asked.names) {
      all_.push_back(names_of(word));
      note_listed_input(all_.back().input, listed_);
      note_listed_input(word, listed_);
    }
  }
  bool stopped() const override { return signal_ != 0; }

  bool next_names(std::vector<std::string>& names) override {
    if (next_ < all_.size()) {
      const each_names& n = all_[next_];
      names = {n.word, n.input, n.output};
    }
    return true;
  }

  next_job name_next(job_order& order) override {
    if (next_ >= all_.size()) return next_job::none;
    const each_names& n = all_[next_++];
    order.word = n.word;
    order.input.name = n.input;
    order.out_name = n.output;
    return allowed_among_others(n, all_, listed_) ? next_job::named : next_job::refused;
  }

  job_outcome work(job_order& order) override {
    return each_job(c_, asked_, order.word);
  }

  void ended(const job_order& order, const job_end& end) override {
    const bool done = end.outcome == job_outcome::done;
    if (!done && end.no_process) report_no_process(order.input.name, end.no_process);
    if (done) note_written_output(order.out_name, listed_);
    failed_ += !done;
    if (end.signal && !signal_) signal_ = end.signal;
  }

  int finish() override {
    report_failed_count(failed_, all_.size());
    bell_message(1, console_out(), "\n\nDone\n");
    return failed_ ? 1 : 0;
  }

 private:
  conversion& c_;
  const command_line& asked_;
  listed_inputs listed_;
  std::vector<each_names> all_;
  std::size_t next_ = 0;
  int failed_ = 0;  // the files that failed
  int signal_ = 0;  // the signal that ended a file's process: nothing after it shows
};

}  // namespace

int each_run(conversion& c, const command_line& asked) {
  each_source source(c, asked);
  // A process for each file even one at a time: a file's failure that
  // ends its process (a failed write of an encoding) ends no other.
  const std::size_t most = static_cast<std::size_t>(asked.options.jobs);
  forking_runner runner(most, most > 1);
  return run_jobs(source, runner);
}
