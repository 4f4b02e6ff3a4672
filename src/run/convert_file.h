// The conversion of one input file into its output: the loop of top-ups and
// records, with the progress row and the file's closing line.
#pragma once

#include <cstdint>
#include <string>

#include "common/buffers.h"
#include "scan/carry_reason.h"
#include "cut/conversion_error.h"
#include "records/fast_conversion.h"
#include "reference/file_buffer.h"
#include "support/file_rec.h"

// The working state of a run's conversions, set up by set_up_conversion
// (run/conversion_setup.h), which takes every buffer it uses.
struct conversion {
  file_buff file;
  line_buff line;
  run_counters counts;
  fill_state fill;  // the scanner, of whichever path runs
  // The buffers behind file and line: their text, and both class buffers.
  heap_buffer<char> file_data, line_data;
  heap_buffer<unsigned char> classes;
  std::int64_t comment_count = 0;
  int end_of_text = 0;
  // What stopped the last conversion early, when convert_file returned 0 for
  // anything but a read error.
  conversion_error error;
  // The fast path's own buffers; without them the reference path is taken.
  fast_conversion fast;
  int use_fast = 0;
  // --encode auto: a file whose text would not draw the same is carried
  // whole instead (when the width holds the encoding's loader).
  bool auto_carry = false;
  // This file may still be carried whole (its input can be read again, its
  // output dropped); and, when convert_file says so, why it must be.
  bool carry_ready = false;
  carry_reason carry = carry_reason::none;
};

// What convert_file returns: the file failed (reported), converted, or,
// with carry_ready, found unsafe as text (c.carry says why) with nothing
// put in place and both files still open, to be carried whole.
enum : int { file_failed = 0, file_converted = 1, file_to_carry = 2 };

// Readies the state for a new file: both buffers empty, the cursor at the
// start of the file buffer, no string literal open. Every file begins here.
void start_file(conversion& c);

// Hands the characters read from the input's stream before its conversion
// (ahead, which must outlive it) to the reader of the conversion, to be read
// first. Returns 1; 0 when they cannot all be taken back: the reference path
// pushes them back into the stream, and a C library may take back no more
// than one.
int give_back_ahead(conversion& c, file_rec& input, const std::string& ahead);

// The first fill of a run, with its own reading notice; its comment
// characters are counted at once. Returns the characters taken. Over the
// fast path when it has its buffers, else over the reference path.
std::uint64_t first_fill(conversion& c, file_rec& input);

// Converts the rest of the input into records. At the end it writes the
// final progress row and the closing line (and after it a line naming what
// the input holds that records cannot carry, if anything) and closes the
// input, then the output, which is then put in place (commit_output).
// Returns 1 then, or 0 after a read error of the input, which it reports
// (both files closed, the output's new file removed), and 0 after text that
// cannot be cut or a failed write of the output, set in c.error and ended
// by stop_conversion (run/conversion_stop.h). With c.carry_ready, a file
// that reason_to_carry finds unsafe, at its end or at a break error, ends
// instead with file_to_carry, before its final row. Over the fast path
// when it has its buffers.
int convert_file(conversion& c, file_rec& input, file_rec& output);

// The reference path: the same two steps over fill_file_buff, its top-up
// and the record breaker, one character at a time, which the fast path
// must match.
std::uint64_t first_fill_reference(conversion& c, file_rec& input);
int convert_file_reference(conversion& c, file_rec& input, file_rec& output);

