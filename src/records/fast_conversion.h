// The fast path of the record processing: the input read in large blocks,
// the comment-stripping fill done over whole runs of ordinary characters,
// and records cut straight from the filled text into a large output buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "records/buffers.h"
#include "support/file_rec.h"

// It keeps the fills, counts and records of fill_file_buff, refill_line_buff
// and emit_record exactly; only the means differ. The text is held in one
// buffer: the rest of the line buffer (fewer than 80 characters) moved just
// in front of each new fill, so every record is a contiguous piece of it.
// Tabs are stored as blanks (a tab is a blank in every record) and a lone CR
// becomes a blank in place when a record takes it, as in the line buffer.

// The input, read ahead in blocks. The flags are those the one-character
// reader would show: set when a read of the text has met the end (or an
// error), however far ahead the blocks have been read.
struct fast_input {
  std::FILE* stream = nullptr;
  char* block = nullptr;
  std::size_t pos = 0, end = 0;  // the block's unread bytes
  bool drained = false;          // the stream has given its last block
  bool drained_by_error = false;
  bool at_end = false;  // feof of the one-character reader
  bool failed = false;  // ferror of the one-character reader
  // Characters read from the stream before the conversion began, given
  // back to be read first; the caller keeps them alive.
  std::string_view ahead;
};

struct fast_conversion {
  std::unique_ptr<char[]> storage;
  fast_input in;
  // [span, start): records taken but not yet copied to out;
  // [start, end): the text not yet taken (the line buffer, then the rest
  // of the fill).
  char* text = nullptr;
  std::size_t span = 0, start = 0, end = 0;
  char* out = nullptr;
  std::size_t out_used = 0;
};

// Takes the buffers once (later calls keep them); 0 when there is no memory
// for them, and the plain path must be used.
int fast_prepare(fast_conversion& f);

// Whether the fill may use the widest vectors the processor has (it may
// unless told otherwise); returns whether it now does. Both widths give the
// same results; this lets the narrower one be run where the wider exists.
int fast_allow_wide_vectors(int allow);

// Readies the state for a new input file.
void fast_start_file(fast_conversion& f);

// The first fill of a file: as fill_file_buff with the maximum 54000.
std::uint64_t fast_first_fill(fast_conversion& f, std::FILE* in, int& end_flag,
                              std::int64_t& comment_count, paren_state& parens);

// As refill_line_buff before a record: fills (with the reading notices when
// notice is nonzero) while the text waiting is shorter than a record and the
// input goes on.
void fast_top_up(fast_conversion& f, std::FILE* in, int notice, int& end_flag,
                 std::int64_t& comment_count, paren_state& parens);

// Writes records as emit_record would, at least one: it stops after the
// record that ends the text, after a look into the input for an LF, when
// out_lines reaches a multiple of 50, or before a record that needs a fill.
// parens is the fills' string-literal state, which that look needs. Does
// not return when the text cannot be broken or the output cannot be
// written.
void fast_emit_records(fast_conversion& f, file_rec& output,
                       run_counters& counts, int& end_of_text,
                       const paren_state& parens);

// Hands the records written so far to the output stream; a failed write
// goes to write_failed.
void fast_write_output(fast_conversion& f, file_rec& output);
