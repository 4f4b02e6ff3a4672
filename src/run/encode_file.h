// The encoding of one input file into its output (--encode): read a block
// at a time and written as it is made, with the file's console rows.
#pragma once

#include <string>

#include "options/run_options.h"
#include "common/buffers.h"
#include "run/conversion_stop.h"
#include "scan/carry_reason.h"
#include "support/file_rec.h"

// The input's bytes as they are read: ahead (what was read of the stream
// before, to be taken first), then the stream.
struct encode_input {
  file_rec* file = nullptr;
  const std::string* ahead = nullptr;
  std::size_t ahead_used = 0;
};

// Encodes the input into the output with the console rows of a conversion
// (the first reading notice, a progress row every 50 records, the final
// row and the closing line, and after it, when why is a reason, the note
// that the file is carried whole for it); counts as the file box left them (zero). At
// the end the input is closed and the output put in place (commit_output).
// Returns converted; failed after a failure it reported (a read error, an
// empty input when empty_refused, no memory, a failed write), the input
// closed and the output's new file removed, so that a directory run can stop
// and say what it left.
file_outcome encode_file(const run_options& options, encode_input in, file_rec& output,
                         run_counters& counts, bool empty_refused,
                         carry_reason why = carry_reason::none);
