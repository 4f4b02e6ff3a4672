// The one way a conversion is set up: from the run's options, with every
// buffer it uses, a lack of memory told by the result.
#pragma once

#include "options/run_options.h"
#include "run/convert_file.h"

enum setup_result : int { setup_done, setup_no_line_buffer, setup_no_file_buffer };

// Takes the buffers c lacks (the line buffer through char_vector, whose own
// message tells of a failure, the file buffer and the classes of both; the
// fast path's storage, without which the reference path runs) and sets the
// options: comments kept, records of options.record_length characters.
// Returns setup_done, or which buffer could not be had (none is then kept).
// A later call keeps the buffers and sets the options anew.
int set_up_conversion(conversion& c, const run_options& options);
