// The command line of a run: help requests, the usage text, and the names
// and open files of a single-file or directory run.
#pragma once

#include "files/run_names.h"
#include "support/file_rec.h"

// Returns 1 with input open for reading at its start (names.input_ahead
// holding what was read of a start that could not be rewound) and output open for
// writing through open_output, dir_mode set; in a directory run also the directory
// file open after the first entry's line, names.default_in_ext holding the
// run's input extension and names.out_ext its output extension. Returns 0
// when a help request was answered, the usage text shown (fewer than
// required_args arguments) or a failure reported; an input that cannot be
// read on, or a refused same-file output, is closed, its stream cleared.
int parse_command_line(int argc, char** argv, int required_args,
                       const char* usage_text, const char* help_text,
                       int ftype, run_names& names, file_rec& input,
                       file_rec& output, file_rec& directory, int& dir_mode);
