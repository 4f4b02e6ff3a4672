// The start of an input, read right after it is opened: a DOS EPS file is
// read from its PostScript section on, and the run says after the file what
// its reading left out; a file in another format (gzip, PDF) is refused.
#pragma once

#include <string>

#include "support/file_rec.h"

// Reads the start of the open input. A DOS EPS file: input.stream becomes a
// stream of its PostScript section alone (dos_eps set, dos_eps_previews
// naming what the rest holds). What was read is read again by the input's
// reader; an input that ended within it ends there for good (input.stream
// then a stream of those bytes alone), so that a terminal is not read on
// after its end of file. Returns false after a message (a header that points
// outside the file, a read error, the signature of another format that the
// run refuses: foreign_format.h), with the input closed and its stream
// cleared.
bool read_input_start(file_rec& input);

// The run's --encode form (encode_auto until set), which decides whether an
// input in another format is refused.
void set_start_encoding(int encode);

// The line said after an input's closing line about its start: that a DOS
// EPS file's previews were dropped.
void report_input_start(const file_rec& input);

// Reports a read error of input: a DOS EPS file whose section ends early
// points outside the file.
void report_input_read_error(const file_rec& input);
