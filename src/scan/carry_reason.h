// Why a file is carried whole as ASCII85 data rather than cut into text
// records (--encode auto): what its scan found, and how its conversion ended.
#pragma once

#include "scan/ps_scanner.h"

// The reasons, in the order they are looked for: the first that holds is
// the one named.
enum class carry_reason : int {
  none,            // text records draw the same: the file stays text
  binary_break,    // binary data that cannot be cut into records
  binary_bytes,    // bytes outside text
  counted_stream,  // a stream read by its byte count
  far_data,        // ASCII85 data that its filter, named in a prolog, reads
  read_data,       // data read from currentfile by readstring or readline
};

// How the file's text conversion ended.
enum class text_outcome : int { converted, break_error };

// The reason to carry the file whole, or carry_reason::none. A break error
// in a file with no binary bytes is no reason: such text stays an error.
carry_reason reason_to_carry(const ps_scan& scan, text_outcome outcome);

// What the file holds, for the note that names the reason ("binary
// bytes"); empty for carry_reason::none.
const char* carry_reason_text(carry_reason reason);
