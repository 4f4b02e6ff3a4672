// The console display of a conversion run: the title box, the file box, the
// progress row and the notice while the input is read.
#pragma once

#include <string>

#include "records/buffers.h"
#include "records/file_buffer.h"

// Draws the title box with two cells (one when b is empty).
void title_box(const std::string& a, const std::string& b);

// Sets the three counters to 0, then draws the file box with the two names.
void file_box(const std::string& in_name, const std::string& out_name,
              run_counters& counts);

// The progress row: written in place, with a CR before it and, unless it is
// the final row of a file, after it.
void progress_line(const run_counters& counts, bool trailing_cr);

// The notice on the console while a top-up reads the input, and the blanks
// that take it away again.
extern const reading_notice console_reading_notice;
