// The run's end of a conversion that the record processing stopped: the
// report, in the texts the run has always shown, and what becomes of the
// output.
#pragma once

#include "cut/conversion_error.h"
#include "support/file_rec.h"

// What became of one file of a run: it failed (reported, both files
// closed), was converted (its output in place), or was found unsafe as
// text, to be carried whole (both files still open).
enum class file_outcome { failed, converted, to_carry };

// A file's abandoned end, after its failure was reported: closes the input
// and discards the output (its new file removed, so that an earlier output
// stays). Returns file_outcome::failed.
file_outcome abandon_file(file_rec& input, file_rec& output);

// Reports error and ends the file. Text that cannot be cut: the message
// "Unable to break input line number ..." with the offending text in its
// visible form (a quiet run's line names the input being converted,
// report_file), then that text and a bare LF end the output, which is put
// in place (commit_output) as far as it goes. A failed write: the closing
// line and the message, and the output's new file is removed, so that an
// earlier output stays. Closes the input (and the output). Returns
// file_outcome::failed: the run ends with status 1.
file_outcome stop_conversion(const conversion_error& error, file_rec& input, file_rec& output);

// The failed write's report alone: the closing line and the message with
// the cause of error (an errno: support/failure_reason.h), or the quiet
// run's line.
void report_write_failure(const file_rec& output, int error);

