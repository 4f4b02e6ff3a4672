// The record breaker: cuts one record of at most line.window - 1 characters
// from the front of the line buffer and writes it to the output with CR LF.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/buffers.h"
#include "cut/conversion_error.h"
#include "reference/file_buffer.h"
#include "support/file_rec.h"

// Where the record breaker looks for the LF of a CR that is the last
// character of the line buffer: the file buffer at its cursor, else (with
// the fills' state) the next character a fill would store, put into the
// used-up file buffer; the comment characters passed over are counted.
struct lookahead {
  file_buff* buff = nullptr;
  std::FILE* in = nullptr;
  fill_state* fill = nullptr;
};

// Cuts, writes and counts one record, and leaves the rest of the text at the
// front of line. end_of_text is set exactly when the record ended at the end
// of the buffered text. Returns 1; 0 when the text cannot be broken (the
// window that cannot be cut, nothing written) or the output cannot be
// written, error then telling which.
//
// A record ends at a CR LF, at an LF alone, and at a lone CR inside a string
// literal or after a kept comment; another lone CR and a tab are blanks, a
// tab inside a string is written as the escape \t. Of a window of
// characters (line.window) the cut (choose_cut, cut/record_cut.h) keeps
// as many as it can and pushes the rest back. A cut inside a string literal
// ends the record with a backslash (at most window - 1 characters with it);
// one inside a kept comment continues it on the next record after "%%+" (a
// DSC comment) or "%".
int emit_record(line_buff& line, file_rec& output, run_counters& counts,
                int& end_of_text, lookahead next, conversion_error& error);
