// The loop of a run over its pairs: the one file of the command line, or
// each pair of a directory list in turn, each in its file box, converted or
// encoded by the run's own step.
#pragma once

#include "files/dir_file.h"
#include "files/list_rest.h"
#include "files/run_names.h"
#include "platform/console_out.h"
#include "platform/pipe_size.h"
#include "common/buffers.h"
#include "run/display.h"
#include "support/bell_message.h"
#include "support/file_rec.h"
#include "support/run_report.h"

// Runs step(first) on the open pair and, in a directory run, on each later
// pair that next_dir_entry opens; before each the file box is drawn (the
// counters set to 0) and the pipes widened. step ends its pair's files
// itself and returns 0 after a failure it has reported: the directory file
// is then closed and the run ends with 1. At the end "Done" as a run shows
// it; the status is 0, or 1 when the list stopped before its end. A list
// that stops says how many of its files it left.
template <class Step>
int run_pairs(file_rec& input, file_rec& output, file_rec& directory,
              int dir_mode, run_names& names, run_counters& counts, Step step) {
  int list_done = 1;
  for (bool first = true;; first = false) {
    set_report_file(input.name);
    file_box(input.name, output.name, counts);
    widen_pipe(input.stream);
    widen_pipe(output.stream);
    if (!step(first)) {
      if (dir_mode) report_list_rest(rest_of_list(names.list, names.list.at, names.default_in_ext));
      if (dir_mode && directory.stream) std::fclose(directory.stream);
      directory.stream = nullptr;
      return 1;
    }
    if (!dir_mode) break;
    note_written_output(output.name, names.listed);
    if (!next_dir_entry(directory, names.list, input, output, ftype_binary,
                        names.default_in_ext, names.in_base, names.out_ext,
                        names.listed, list_done)) {
      if (!list_done)
        report_list_rest(rest_of_list(names.list, names.list.at, names.default_in_ext));
      break;
    }
  }
  if (dir_mode || counts.char_count > 100000)
    bell_message(1, console_out(), "\n\nDone\n");
  return list_done ? 0 : 1;
}
