#include "run/dir_jobs.h"

#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <deque>

#include "files/dir_file.h"
#include "files/list_rest.h"
#include "files/listed_name.h"
#include "files/output_file.h"
#include "platform/console_out.h"
#include "run/convert_pair.h"
#include "run/file_jobs.h"
#include "support/bell_message.h"

namespace {

// A job's exit statuses besides 0 (converted) and 1 (failed: the run ends
// there, with no "Done").
constexpr int output_not_opened = 2;  // the run ends there after "Done"
constexpr int told_not_to = 3;

struct dir_run {
  run_names& names;
  std::deque<file_job> running;  // in list order
  int ended = 0;   // a pair ended the run: nothing after it shows
  int failed = 0;  // ... with no "Done"
  int signal = 0;
  std::size_t stop_at = 0;  // the list just past the entry that ended the run
};

int name_exists(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0;
}

// The job of one pair: the output opened, then the pair converted.
int pair_job(conversion& c, file_rec input, file_rec output, int first) {
  if (!open_output(output, ftype_binary)) return output_not_opened;
  if (writes_in_place(output) && !file_job_may_write()) {
    discard_output(output);
    return told_not_to;
  }
  return convert_pair(c, input, output, "", first) ? 0 : 1;
}

void end_oldest(dir_run& r) {
  serve_file_jobs(r.running, !r.ended);
  file_job job = std::move(r.running.front());
  r.running.pop_front();
  int signal = 0;
  int status = end_file_job(job, !r.ended, signal);
  // The output of a file that ends the run by text that cannot be broken
  // stands, as far as it goes, as in the run one file at a time.
  if (!put_job_output(job, !r.ended && signal == 0, !r.ended && status == 0) &&
      status == 0)
    status = 1;
  if (!r.ended && status != 0) {
    r.ended = 1;
    r.failed = status != output_not_opened;
    r.signal = signal;
    r.stop_at = job.list_at;
    for (file_job& later : r.running) refuse_file_job(later);
  }
  if (!r.ended) note_written_output(job.out_name, r.names.listed);
}

// Whether the next pair's names may lead to a file that a running job
// writes: its planning must then see what the jobs before it leave.
int meets_running(dir_run& r) {
  if (r.running.empty()) return 0;
  dir_list& list = r.names.list;
  const std::size_t at = list.at;
  list_entry e;
  const int more = read_list_entry(list, r.names.default_in_ext, e);
  list.at = at;
  if (!more) return 0;
  // A name found in another letter case depends on the whole folder.
  if (!name_exists(e.name) && !name_exists(e.written)) return 1;
  const std::string names[] = {e.name, e.written, e.base + r.names.out_ext,
                               listed_base(e.written) + r.names.out_ext};
  for (const std::string& name : names) {
    const file_key key = key_of(name);
    for (const file_job& job : r.running)
      if (keys_meet(key, job.out_key)) return 1;
  }
  return 0;
}

}  // namespace

int dir_jobs_run(conversion& c, run_names& names, file_rec& input,
                 file_rec& output, file_rec& directory, int jobs) {
  dir_run r{names, {}, 0, 0, 0, 0};
  // The first pair's output is opened again by its job.
  discard_output(output);
  int first = 1, list_done = 0, planning_over = 0;
  std::string stop_message;
  const std::size_t most = static_cast<std::size_t>(jobs);
  while (!r.ended && !planning_over) {
    make_room_for_job(r.running, most, [&] { return !r.ended; }, [&] { end_oldest(r); });
    if (r.ended) break;
    file_job job;
    if (!first) {
      if (meets_running(r))
        while (!r.running.empty()) end_oldest(r);
      if (r.ended) break;
      const int named = with_console_kept(
          [&] {
            return next_dir_pair(directory, names.list, input, output, ftype_binary,
                                 names.default_in_ext, names.in_base,
                                 names.out_ext, names.listed, list_done);
          },
          job.planned);
      if (!named) {
        planning_over = 1;
        r.stop_at = names.list.at;
        stop_message = job.planned;
        break;
      }
    }
    job.out_name = output.name;
    job.out_key = key_of(output.name);
    job.list_at = names.list.at;
    const file_rec in = input, out = output;
    const int is_first = first;
    first = 0;
    if (!start_file_job(job, [&c, in, out, is_first] { return pair_job(c, in, out, is_first); },
                        true)) {
      // No process to be had: this pair alone, here, after the others.
      while (!r.running.empty()) end_oldest(r);
      if (r.ended) break;
      show_kept(job.planned);
      if (!open_output(output, ftype_binary)) {
        r.ended = 1;
        r.stop_at = names.list.at;
        break;
      }
      if (!convert_pair(c, input, output, "", is_first)) {
        r.ended = r.failed = 1;
        r.stop_at = names.list.at;
        break;
      }
      note_written_output(output.name, names.listed);
      continue;
    }
    std::fclose(input.stream);
    input.stream = nullptr;
    r.running.push_back(std::move(job));
  }
  while (!r.running.empty()) end_oldest(r);
  if (r.signal) {
    // A file's process died of a signal: the run dies of it, as the run
    // that converts the file itself would.
    std::fflush(console_out());
    std::signal(r.signal, SIG_DFL);
    std::raise(r.signal);
  }
  const bool stopped = r.ended || (planning_over && !list_done);
  if (!r.ended && planning_over && !list_done) show_kept(stop_message);
  if (stopped) report_list_rest(rest_of_list(names.list, r.stop_at, names.default_in_ext));
  if (r.failed) return 1;
  bell_message(1, console_out(), "\n\nDone\n");
  return !r.ended && list_done ? 0 : 1;
}
