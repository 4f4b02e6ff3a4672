// A directory run that converts several files at once (--jobs above 1):
// the same pairs, checks, outputs, console and exit status as the run that
// converts them one at a time.
#pragma once

#include "files/run_names.h"
#include "run/convert_file.h"
#include "support/file_rec.h"

// Takes over a directory run whose first pair open_run_files has named
// and opened; converts every pair, shows "Done" where the run one at a
// time shows it, and returns the run's exit status.
int dir_jobs_run(conversion& c, run_names& names, file_rec& input,
                 file_rec& output, file_rec& directory, int jobs);
