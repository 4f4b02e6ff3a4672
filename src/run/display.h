// The console display of a conversion run: the title box, the file box, the
// progress row and the notice while the input is read.
#pragma once

#include <string>

#include "common/buffers.h"
#include "records/conversion_observer.h"

// Draws the title box with two cells (one when b is empty).
void title_box(const std::string& a, const std::string& b);

// Sets the three counters to 0, then draws the file box with the two names.
void file_box(const std::string& in_name, const std::string& out_name,
              run_counters& counts);

// The progress row: written in place, with a CR before it and, unless it is
// the final row of a file, after it. Unless every row is shown
// (set_every_progress_row), only a file's first row and its final one are.
void progress_line(const run_counters& counts, bool trailing_cr);

// Every progress row (a console that is a terminal), or only a file's first
// and final rows (a file or a pipe, where the rows that a terminal writes
// over would fill it). Every row until set.
void set_every_progress_row(bool every);

// The console's display of a conversion: each progress row it reports as
// progress_line draws it, the notice around the first read of a file and,
// while a top-up reads the input, the other notice and the blanks that take
// it away again.
const conversion_observer& console_display();

// The notice of a run's first fill, covering 57 columns, and its wipe of 39
// (no CR after it), around the first read of a file.
void show_first_reading_notice();
void clear_first_reading_notice();

// The messages of a file that gives nothing to convert and of a buffer the
// run cannot have: framed on the console, or the quiet run's line.
void report_empty_input(const std::string& name);
void report_no_line_buffer();
void report_no_file_buffer();

// A usage error: the problem framed with the usage on the console, or, in
// a quiet run, its quiet line and then the usage on standard error.
void show_usage(const std::string& problem, const std::string& framed);
