// How many threads --encode flate compresses on: --jobs when it was given,
// else every core the run may use, and never more cores than that.
#pragma once

#include "options/run_options.h"

unsigned usable_cores();
unsigned flate_threads(const run_options& options);
