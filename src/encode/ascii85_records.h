// The ASCII85 encoder of --encode: bytes in, ASCII85 text out in CR LF
// records of the width, streamed (any input size, a few bytes of state).
#pragma once

#include <cstddef>
#include <cstdint>

struct a85_records {
  std::size_t width = 79;   // characters a record holds, 2 or more
  std::size_t column = 0;   // characters in the record being written
  unsigned char group[4] = {};
  std::size_t held = 0;     // bytes of a group waiting for the rest of it
  std::int64_t records = 0; // records ended with CR LF
};

// The most characters a85_put writes for n bytes, and a85_finish at most.
std::size_t a85_put_bound(std::size_t n, std::size_t width);
// At most four characters of a last group and "~>", a record end before
// each at the narrowest width, and the last CR LF.
inline constexpr std::size_t a85_finish_bound = 6 * 3 + 2;

// Encodes n bytes into out, which has room for room characters (at least
// a85_put_bound): each group of four bytes as five characters, four zero
// bytes as "z". A group may go on in the next record (the decoder passes
// over white space). Returns the characters written: 0, and nothing taken,
// when room is short or w.width below 2 (a check in debug builds).
std::size_t a85_put(a85_records& w, const unsigned char* data, std::size_t n,
                    char* out, std::size_t room);

// Encodes the last, short group and writes the end of data "~>" (both
// characters in one record), ending the last record, into out with room
// for room characters (at least a85_finish_bound). Returns the characters
// written: 0, and nothing ended, when room is short or w.width below 2.
std::size_t a85_finish(a85_records& w, char* out, std::size_t room);
