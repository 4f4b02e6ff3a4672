// The record breaker: cuts one record of at most line.window - 1 characters
// (79 by default) from the
// front of the line buffer and writes it to the output with CR LF.
#pragma once

#include <cstdint>
#include <cstdio>

#include "records/buffers.h"
#include "records/file_buffer.h"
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
// of the buffered text. Does not return when the text cannot be broken or
// the output cannot be written (exit status 1).
//
// A record ends at a CR LF, at an LF alone, and at a lone CR inside a string
// literal or after a kept comment; another lone CR and a tab are blanks, a
// tab inside a string is written as the escape \t. Of a window of
// characters (line.window, 80 by default) the
// cut (choose_cut, records/record_cut.h) keeps as many as it can and
// pushes the rest back. A cut inside a string literal ends the record with
// a backslash (at most window - 1 characters with it); one inside a kept comment
// continues it on the next record after "%%+" (a DSC comment) or "%".
void emit_record(line_buff& line, file_rec& output, run_counters& counts,
                 int& end_of_text, lookahead next);

// The break error: reports the window of characters of record that cannot
// be cut ("... less than <window> bytes!"), ends the output with them and a
// bare LF, and ends the process with status 1. in_lines is the number of
// input lines completed before them.
[[noreturn]] void break_error(const char* record, std::size_t window,
                              std::int64_t in_lines, file_rec& output);

// Reports that the output cannot be written, with the cause (error, the
// errno of the failed write, close or rename: support/failure_reason.h),
// and ends the process with status 1.
[[noreturn]] void write_failed(const file_rec& output, int error);
