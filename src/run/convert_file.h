// The conversion of one input file into its output: the loop of top-ups and
// records, with the progress row and the file's closing line.
#pragma once

#include <cstdint>

#include "records/buffers.h"
#include "support/file_rec.h"

// The working state of a run's conversions; the buffers are the run's.
struct conversion {
  file_buff file;
  line_buff line;
  run_counters counts;
  paren_state parens;
  std::int64_t comment_count = 0;
  int end_of_text = 0;
};

// Readies the state for a new file: both buffers empty, the cursor at the
// start of the file buffer, no string literal open.
void start_file(conversion& c);

// The first fill of a run, with its own reading notice; its comment
// characters are counted at once. Returns the characters taken.
std::uint64_t first_fill(conversion& c, file_rec& input);

// Converts the rest of the input into records. At the end it writes the
// final progress row and the closing line and closes the input, then the
// output. Returns 1 then, or 0 after a read error of the input, which it
// reports (both files closed). A failed write of the output does not
// return.
int convert_file(conversion& c, file_rec& input, file_rec& output);
