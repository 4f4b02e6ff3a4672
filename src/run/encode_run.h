// The run of --encode: every input of the command line (one file, a pipe,
// or the files of a directory file) encoded into its output.
#pragma once

#include "files/command_line.h"
#include "files/run_names.h"

// Takes over the files that open_run_files opened and encodes each input
// as conversion_run converts it: the same file boxes, rows, end report and
// exit status (0, or 1 after a failure).
int encode_run(const run_options& options, file_rec& input, file_rec& output,
               file_rec& directory, int dir_mode, run_names& names);
