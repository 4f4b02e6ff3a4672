// The fast path's fill: the input read in large blocks, and the
// comment-stripping fill done over whole runs of ordinary characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "records/buffers.h"

// The input, read ahead in blocks of fast_layout::block_size. The flags are
// those the one-character reader would show: set when a read of the text has
// met the end (or an error), however far ahead the blocks have been read.
struct fast_input {
  std::FILE* stream = nullptr;
  char* block = nullptr;
  std::size_t pos = 0, end = 0;  // the block's unread bytes
  bool drained = false;          // the stream has given its last block
  bool drained_by_error = false;
  bool at_end = false;  // feof of the one-character reader
  bool failed = false;  // ferror of the one-character reader
};

// Makes the next block of the input current; false when there is none.
// Meeting the end (or an error) sets the flags the one-character reader
// would show at that point.
bool next_block(fast_input& in);

// fill_file_buff with the maximum file_buff_size over the blocks, into
// dest (which has the fill's room and text_slack after it); stored receives
// the number of characters stored. Tabs are stored as blanks.
std::uint64_t fast_fill(fast_input& in, char* dest, std::size_t& stored,
                        int& end_flag, std::int64_t& comment_count,
                        paren_state& parens);

// The CR LF look-ahead into the input itself: consumes the next byte when
// it is an LF, leaves any other. A comment that begins there is read to its
// line end and counted, as the next fill would drop it; the LF that ends it
// is then the one that follows the CR.
bool take_lf_from_input(fast_input& in, const paren_state& parens,
                        std::int64_t& char_count);

// Whether the fill may use the widest vectors the processor has; returns
// whether it now does.
int fast_fill_allow_wide(int allow);
