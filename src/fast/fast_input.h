// The fast path's input: read ahead in large blocks, with the flags the
// one-character reader would show, and what the fills stored last.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "scan/ps_scanner.h"
#include "scan/read_data_line.h"

// The input, read ahead in blocks of fast_layout::block_size. The flags are
// those the one-character reader would show: set when a read of the text,
// or a look ahead for the scanner, has met the end (or an error), however
// far ahead the blocks have been read.
struct fast_input {
  std::FILE* stream = nullptr;
  char* block = nullptr;
  std::size_t pos = 0, end = 0;  // the block's unread bytes
  bool drained = false;          // the stream has given its last block
  bool drained_by_error = false;
  bool at_end = false;  // feof of the one-character reader
  bool failed = false;  // ferror of the one-character reader
  int last_stored = -1;  // the last byte a fill stored; -1: none
  // The fills of this file have stored a tab (in a string) or an added CR.
  bool stored_tab = false;
  bool stored_added = false;
  // Characters read from the stream before the conversion began, given
  // back to be read first; the caller keeps them alive.
  std::string_view ahead;
  // Each block read is watched as it comes; the fills hand the finding to
  // the scanner's found_read_data.
  read_data_watch read_watch;
  std::uint8_t found_read_data = 0;
};

// Whether every byte of the input has been taken and the reader has met
// its end or an error: the input is used up.
inline bool input_used_up(const fast_input& in) {
  return in.pos == in.end && (in.at_end || in.failed);
}

// The byte a fill stores for input byte c of class cls: a tab is a blank
// outside a string literal.
inline char stored_form(unsigned char c, int cls) {
  const bool tab_blank =
      c == '\t' && psc_kind_of(static_cast<std::uint8_t>(cls)) != psc_string;
  return static_cast<char>(tab_blank ? ' ' : c);
}

// Stores input byte c, which the scanner gave class k, at d (its class at
// dc) as every fill does: a CR of class k | psc_added before an LF that
// does not follow a stored CR, a tab as stored_form makes it (a tab kept in
// a string is noted). Returns the bytes stored, 1 or 2.
inline std::size_t store_stepped(fast_input& in, char* d, unsigned char* dc,
                                 int c, int k) {
  std::size_t n = 0;
  if (c == '\n' && in.last_stored != '\r') {
    d[n] = '\r';
    dc[n++] = static_cast<unsigned char>(k | psc_added);
    in.stored_added = true;
  }
  if (c == '\t' && psc_kind_of(static_cast<std::uint8_t>(k)) == psc_string)
    in.stored_tab = true;
  d[n] = stored_form(static_cast<unsigned char>(c), k);
  dc[n++] = static_cast<unsigned char>(k);
  in.last_stored = c;
  // An added CR is followed by its LF.
  assert(n == 1 || (d[0] == '\r' && d[1] == '\n'));
  return n;
}
