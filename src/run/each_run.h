// --each: every name converted as a run over that name alone would convert
// it, under one title box, several at once with --jobs; a file that fails
// is reported and the others are converted still.
#pragma once

#include "files/command_line.h"
#include "run/convert_file.h"

// Returns the run's exit status: 1 when any file failed, else 0.
int each_run(conversion& c, const command_line& asked);
