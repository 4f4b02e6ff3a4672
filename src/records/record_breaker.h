// The record breaker: cuts one record of at most 79 characters from the
// front of the line buffer and writes it to the output with CR LF.
#pragma once

#include <cstdint>
#include <cstdio>

#include "records/buffers.h"
#include "support/file_rec.h"

// Where the record breaker looks for the LF of a CR that is the last
// character of the line buffer: the file buffer at its cursor, else the
// input stream (null: no further input). With parens, the string-literal
// state of the fills, a comment that begins in the stream is passed over
// as a fill would drop it.
struct lookahead {
  file_buff* buff = nullptr;
  std::FILE* in = nullptr;
  const paren_state* parens = nullptr;
};

// Cuts, writes and counts one record, and leaves the rest of the text at the
// front of line. end_of_text is set exactly when the record ended at the end
// of the buffered text. Does not return when the text cannot be broken or
// the output cannot be written (exit status 1).
void emit_record(line_buff& line, file_rec& output, run_counters& counts,
                 int& end_of_text, lookahead next);

// The break error: reports the 80 characters of record that cannot be cut,
// ends the output with them and a bare LF, and ends the process with
// status 1. in_lines is the number of input lines completed before them.
[[noreturn]] void break_error(const char* record, std::int64_t in_lines,
                              file_rec& output);

// Reports that the output cannot be written and ends the process with
// status 1.
[[noreturn]] void write_failed(const file_rec& output);
