// The console display of a conversion run: the title box, the file box and
// the progress row.
#pragma once

#include <string>

#include "records/buffers.h"

// Draws the title box with two cells (one when b is empty).
void title_box(const std::string& a, const std::string& b);

// Sets the three counters to 0, then draws the file box with the two names.
void file_box(const std::string& in_name, const std::string& out_name,
              run_counters& counts);

// The progress row: written in place, with a CR before it and, unless it is
// the final row of a file, after it.
void progress_line(const run_counters& counts, bool trailing_cr);
