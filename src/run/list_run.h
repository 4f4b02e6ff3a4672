// A run over the command line's one file or a directory list: its list
// source fed to the runner --jobs asks for.
#pragma once

#include "run/list_source.h"

// One job at a time in the run's process (jobs 1), or up to jobs at once
// in other processes. Returns the run's exit status.
int run_list(const list_run& run, int jobs, pair_step step);
