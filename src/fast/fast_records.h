// The fast path's record emission: records cut straight from the filled
// text and gathered in a large output buffer.
#pragma once

#include <cassert>
#include <cstddef>

#include "common/buffers.h"
#include "cut/conversion_error.h"
#include "fast/fast_fill.h"
#include "common/output_writer.h"
#include "scan/ps_scanner.h"
#include "support/file_rec.h"

// The text, its classes and the output buffers of the fast path (see
// fast_layout.h). [span, start): records taken but not yet copied to the
// writer's current buffer; [start, end): the text not yet taken (the line
// buffer, then the rest of the fill). What a cut pushes back is written in
// place, in front of the text after the record.
struct fast_text {
  char* text = nullptr;
  unsigned char* cls = nullptr;
  std::size_t span = 0, start = 0, end = 0;
  output_writer writer;
  std::size_t out_used = 0;  // of writer.current
  int front_line_start = 1;  // as line_buff's
  // What a cut pushed back, in front of here, may hold characters it added
  // (the t of a tab's \t, a comment's continuation), which count as none.
  std::size_t added_until = 0;
  std::size_t window = default_window;  // as line_buff's
  // A write has failed (its errno in write_errno): nothing more is written.
  bool write_failed = false;
  int write_errno = 0;
};

// How many characters the line buffer would hold from a on: the text less
// the CRs added before lone LFs. Exact below 2 * f.window (an added CR
// is always followed by its LF), which is all a comparison with the window
// needs.
inline std::size_t waiting_length(const fast_text& f, const fast_input& in,
                                  std::size_t a) {
  std::size_t n = f.end - a;
  if (!in.stored_added || n >= 2 * f.window) return n;
  for (std::size_t i = a; i < f.end; ++i) {
    const bool added_cr = (f.cls[i] & psc_added) && f.text[i] == '\r';
    assert(!added_cr || (i + 1 < f.end && f.text[i + 1] == '\n'));
    n -= added_cr;
  }
  return n;
}

// Writes records as emit_record would, at least one: it stops after the
// record that ends the text, after a look into the input for an LF, when
// out_lines reaches a multiple of 50, or before a record that needs a fill.
// The look into the input goes through the scanner s, as a fill would.
// Returns true; false when the text cannot be broken (the records before it all
// written) or the output cannot be written, error then telling which.
bool emit_fast_records(fast_text& t, fast_input& in, ps_scan& s,
                      file_rec& output, run_counters& counts, int& end_of_text,
                      conversion_error& error);

// Hands the records taken so far to the output stream and waits until all
// is written. Returns true; false when a write failed (now or before: t.write_errno).
bool write_fast_records(fast_text& t, file_rec& output);
