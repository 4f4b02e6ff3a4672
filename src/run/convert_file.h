// The conversion of one input file into its output as the run shows it: the
// records made by convert_records (records/file_converter.h) with the
// console display, then the file's closing line and its output put in place.
#pragma once

#include "records/file_converter.h"
#include "run/conversion_stop.h"
#include "support/file_rec.h"

// Converts the rest of the input into records. At the end it writes the
// final progress row and the closing line (and after it a line naming what
// the input holds that records cannot carry, if anything) and closes the
// input, then the output, which is then put in place (commit_output):
// converted. After a read error of the input, which it reports (both files
// closed, the output's new file removed), and after text that cannot be cut
// or a failed write of the output, set in c.error and ended by
// stop_conversion (run/conversion_stop.h): failed. With c.carry_ready, a
// file found unsafe as text ends instead with to_carry, before its final
// row (c.carry says why).
file_outcome convert_file(conversion& c, file_rec& input, file_rec& output,
                          conversion_path path = conversion_path::fastest);
