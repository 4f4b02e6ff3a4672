// The conversion of one input file into records: the choice between the
// fast and the reference path, the loop of fills and records, the counts,
// and whether the file is to be carried whole. It shows nothing: progress
// and reading go to a conversion_observer; the run reports how it ended.
#pragma once

#include <cstdint>
#include <string>

#include "common/buffers.h"
#include "cut/conversion_error.h"
#include "records/conversion_observer.h"
#include "records/fast_conversion.h"
#include "reference/file_buffer.h"
#include "scan/carry_reason.h"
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
  std::int64_t comment_count = 0;  // dropped by the last fill
  int end_of_text = 0;
  // What stopped the last conversion early (records_end::stopped).
  conversion_error error;
  // The fast path's own buffers; without them the reference path is taken.
  fast_conversion fast;
  bool use_fast = false;
  // --encode auto: a file whose text would not draw the same is carried
  // whole instead (when the width holds the encoding's loader).
  bool auto_carry = false;
  // This file may still be carried whole (its input can be read again, its
  // output dropped); and, after records_end::to_carry, why it must be.
  bool carry_ready = false;
  carry_reason carry = carry_reason::none;
};

// The path a conversion takes: the fast one when it has its buffers, or
// the reference path, which the fast one must match (the tests compare).
enum class conversion_path { fastest, reference };

// How a file's records ended. Nothing is reported and both files stay open.
enum class records_end {
  converted,    // every record written and flushed to the output stream
  to_carry,     // found unsafe as text (c.carry says why), with carry_ready
  stopped,      // text that cannot be cut or a failed write, in c.error
  read_failed,  // the input could not be read on; the records before written
};

// Readies the state for a new file: both buffers empty, the cursor at the
// start of the file buffer, no string literal open. Every file begins here.
void start_file(conversion& c);

// Hands the characters read from the input's stream before its conversion
// (ahead, which must outlive it) to the reader of the conversion, to be read
// first. False when they cannot all be taken back: the reference path
// pushes them back into the stream, and a C library may take back no more
// than one.
bool give_back_ahead(conversion& c, file_rec& input, const std::string& ahead);

// The first fill of a run, told to the observer as the first read; its
// comment characters are counted at once. Returns the characters taken.
std::uint64_t read_first_fill(conversion& c, file_rec& input,
                              const conversion_observer& observer,
                              conversion_path path = conversion_path::fastest);

// Converts the rest of the input into records written to the output, the
// progress before every 50th record and each top-up's read told to the
// observer. With c.carry_ready, a file that reason_to_carry finds unsafe at
// its end, or at a break error (every record made so far written out),
// ends with to_carry.
records_end convert_records(conversion& c, file_rec& input, file_rec& output,
                            const conversion_observer& observer,
                            conversion_path path = conversion_path::fastest);
