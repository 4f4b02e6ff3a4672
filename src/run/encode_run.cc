#include "run/encode_run.h"

#include "files/dir_file.h"
#include "platform/console_out.h"
#include "platform/pipe_size.h"
#include "run/display.h"
#include "run/encode_file.h"
#include "support/bell_message.h"
#include "support/run_report.h"

int encode_run(const run_options& options, file_rec& input, file_rec& output,
               file_rec& directory, int dir_mode, run_names& names) {
  run_counters counts;
  int list_done = 1;
  bool first = true;
  for (;;) {
    set_report_file(input.name);
    file_box(input.name, output.name, counts);
    widen_pipe(input.stream);
    widen_pipe(output.stream);
    encode_input in{&input, first ? &names.input_ahead : nullptr, 0};
    // As in a conversion, only the run's first file is refused when empty.
    if (!encode_file(options, in, output, counts, first)) {
      if (dir_mode && directory.stream) std::fclose(directory.stream);
      directory.stream = nullptr;
      return 1;
    }
    first = false;
    if (!dir_mode) break;
    note_written_output(output.name, names.listed);
    if (!next_dir_entry(directory, names.list, input, output, ftype_binary,
                        names.default_in_ext, names.in_base, names.out_ext,
                        names.listed, list_done))
      break;
  }
  if (dir_mode || counts.char_count > 100000)
    bell_message(1, console_out(), "\n\nDone\n");
  return list_done ? 0 : 1;
}
