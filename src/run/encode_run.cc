#include "run/encode_run.h"

#include "run/encode_file.h"
#include "run/pair_loop.h"

int encode_run(const run_options& options, file_rec& input, file_rec& output,
               file_rec& directory, int dir_mode, run_names& names) {
  run_counters counts;
  return run_pairs(input, output, directory, dir_mode, names, counts, [&](bool first) {
    encode_input in{&input, first ? &names.input_ahead : nullptr, 0};
    // As in a conversion, only the run's first file is refused when empty.
    return encode_file(options, in, output, counts, first) == file_outcome::converted;
  });
}
