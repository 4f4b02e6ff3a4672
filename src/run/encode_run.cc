#include "run/encode_run.h"

#include "run/encode_file.h"
#include "run/list_run.h"

int encode_run(const run_options& options, file_rec& input, file_rec& output,
               file_rec& directory, int dir_mode, run_names& names) {
  run_counters counts;
  const list_run run{input, output, directory, dir_mode != 0, names, counts};
  // One file at a time, whatever --jobs says.
  return run_list(run, 1, [&](file_rec& in, file_rec& out, bool first) {
    encode_input from{&in, first ? &names.input_ahead : nullptr, 0};
    // As in a conversion, only the run's first file is refused when empty.
    return encode_file(options, from, out, counts, first) == file_outcome::converted;
  });
}
