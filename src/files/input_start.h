// The start of an input, read right after it is opened: a DOS EPS file is
// read from its PostScript section on, an EPS header line is noted, so that
// the run can say after the file what its conversion left out, and a file
// in another format (gzip, PDF) is refused.
#pragma once

#include <string>

#include "support/file_rec.h"

// The longest first line looked at for an EPS header.
inline constexpr std::size_t eps_header_look = 128;

// Reads the start of the open input. A DOS EPS file: input.stream becomes a
// stream of its PostScript section alone (dos_eps set, dos_eps_previews
// naming what the rest holds). Every input: eps_header set when its first
// line (of the section) begins "%!PS-Adobe-" and holds "EPSF-". What was
// read is read again by the input's reader; an input that ended within it
// ends there for good (input.stream then a stream of those bytes alone), so
// that a terminal is not read on after its end of file. Returns 1; 0 after
// a message (a header that points outside the file, a read error, the
// signature of another format that the run refuses: foreign_format.h),
// with the input closed and its stream cleared.
int read_input_start(file_rec& input);

// The run's --encode form (encode_none until set), which decides whether an
// input in another format is refused.
void set_start_encoding(int encode);

// Whether line (its first n characters, up to its line end) is the header
// of an EPS file.
bool is_eps_header(const char* line, std::size_t n);

// The lines said after an input's closing line about its start: that a DOS
// EPS file's previews were dropped, and, when comments_removed, that its
// EPS header went with the comments.
void report_input_start(const file_rec& input, bool comments_removed);

// Reports a read error of input: a DOS EPS file whose section ends early
// points outside the file.
void report_input_read_error(const file_rec& input);
