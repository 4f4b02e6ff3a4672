/*
 * Names the pairs of a run one after another, does the work of each and keeps what their ends mean
 * for the exit status. Naming may run ahead of the work, so the place where the list stopped is
 * kept apart from the list's own position. ended records the first pair that did not succeed, and
 * finish turns that into the closing messages and the status.
 */
#include "run/list_source.h"

#include <sys/stat.h>

#include <cstdio>

#include "files/dir_file.h"
#include "files/list_rest.h"
#include "files/listed_name.h"
#include "files/output_file.h"
#include "platform/console_out.h"
#include "platform/pipe_size.h"
#include "run/job_process.h"
#include "support/bell_message.h"
#include "support/run_report.h"

namespace {

bool name_exists(const std::string& name) {
  // lstat does not follow links, so a link whose target is gone still counts as existing.
  struct stat st;
  return lstat(name.c_str(), &st) == 0;
}

// The order of the pair in input and output, which it takes over.
void take_pair(file_rec& input, file_rec& output, const dir_list& list, job_order& order) {
  order.input = input;
  order.output = output;
  order.out_name = output.name;
  order.list_at = list.at;
  // From here only the order holds the streams; left in both records, one stream could be closed
  // twice.
  input.stream = nullptr;
  output.stream = nullptr;
}

}  // namespace

list_source::list_source(const list_run& run, pair_step step, bool forks)
    : run_(run), step_(std::move(step)), forks_(forks) {}

bool list_source::next_names(std::vector<std::string>& names) {
  if (first_ || !run_.dir_mode) return true;
  dir_list& list = run_.names.list;
  const std::size_t at = list.at;
  list_entry e;
  const int more = read_list_entry(list, run_.names.default_in_ext, e);
  // This was only a look ahead: name_next must still find the same entry.
  list.at = at;
  if (!more) return true;
  // A name found in another letter case depends on the whole folder.
  if (!name_exists(e.name) && !name_exists(e.written)) return false;
  // Inputs are listed beside outputs, since a running job may be writing the file this one would
  // read.
  names = {e.name, e.written, e.base + run_.names.out_ext,
           listed_base(e.written) + run_.names.out_ext};
  return true;
}

next_job list_source::name_next(job_order& order) {
  run_names& n = run_.names;
  if (first_) {
    first_ = false;
    // A job of another process opens the output again itself.
    if (forks_) discard_output(run_.output);
    take_pair(run_.input, run_.output, n.list, order);
    order.first = true;
    return next_job::named;
  }
  if (!run_.dir_mode) return next_job::none;
  if (!next_dir_pair(run_.directory, n.list, run_.input, run_.output, ftype_binary,
                     n.default_in_ext, n.in_base, n.out_ext, n.listed, list_done_)) {
    named_all_ = true;
    // Provisional: a pair still running may fail later, and ended then moves this back to that
    // pair.
    stop_at_ = n.list.at;
    return next_job::none;
  }
  take_pair(run_.input, run_.output, n.list, order);
  return next_job::named;
}

job_outcome list_source::work(job_order& order) {
  file_rec& input = order.input;
  file_rec& output = order.output;
  if (!output.stream) {
    if (!open_output(output, ftype_binary)) return job_outcome::no_output;
    if (writes_in_place(output) && !file_job_may_write()) {
      // step_ normally ends both files; it will not run here, so they are ended by hand.
      close_file(input);
      discard_output(output);
      return job_outcome::refused;
    }
  }
  set_report_file(input.name);
  file_box(input.name, output.name, run_.counts);
  widen_pipe(input.stream);
  widen_pipe(output.stream);
  return step_(input, output, order.first) ? job_outcome::done : job_outcome::failed;
}

void list_source::ended(const job_order& order, const job_end& end) {
  // The first pair that fails decides; later ends change nothing.
  if (ended_) return;
  if (end.outcome != job_outcome::done) {
    ended_ = true;
    // An output that could not be opened ends the list after "Done".
    failed_ = end.outcome != job_outcome::no_output;
    // The list may be further on by now: with five pairs named and the third failing, the rest is
    // counted from just past the third.
    stop_at_ = order.list_at;
    return;
  }
  if (run_.dir_mode) note_written_output(order.out_name, run_.names.listed);
}

int list_source::finish() {
  if (!run_.dir_mode) {
    if (failed_) return 1;
    // Exactly 100000 characters still end without the message.
    if (run_.counts.char_count > 100000) bell_message(1, console_out(), "\n\nDone\n");
    return 0;
  }
  run_names& n = run_.names;
  if (ended_ || (named_all_ && !list_done_))
    report_list_rest(rest_of_list(n.list, stop_at_, n.default_in_ext));
  close_file(run_.directory);
  if (failed_) return 1;
  bell_message(1, console_out(), "\n\nDone\n");
  // Status 0 needs both: no pair ended the run, and the list was read to its end. An output that
  // could not be opened thus shows "Done" and still gives 1.
  return !ended_ && list_done_ ? 0 : 1;
}
