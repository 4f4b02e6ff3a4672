// The fast path's record emission: records cut straight from the filled
// text and gathered in a large output buffer.
#pragma once

#include <cstddef>

#include "records/buffers.h"
#include "records/fast_fill.h"
#include "support/file_rec.h"

// The text and the output buffer of the fast path (see fast_layout.h).
// [span, start): records taken but not yet copied to out;
// [start, end): the text not yet taken (the line buffer, then the rest of
// the fill). A lone CR becomes a blank in place when a record takes it.
struct fast_text {
  char* text = nullptr;
  std::size_t span = 0, start = 0, end = 0;
  char* out = nullptr;
  std::size_t out_used = 0;
};

// Writes records as emit_record would, at least one: it stops after the
// record that ends the text, after a look into the input for an LF, when
// out_lines reaches a multiple of 50, or before a record that needs a fill.
// parens is the fills' string-literal state, which that look needs. Does
// not return when the text cannot be broken or the output cannot be
// written.
void emit_fast_records(fast_text& t, fast_input& in, file_rec& output,
                       run_counters& counts, int& end_of_text,
                       const paren_state& parens);

// Hands the records taken so far to the output stream; a failed write goes
// to write_failed.
void write_fast_records(fast_text& t, file_rec& output);
