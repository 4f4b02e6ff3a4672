// The fast path's fill: the input read in large blocks, and the scanner's
// fill done over whole runs of the bytes that leave its state alone, in
// the form fast_form_now() names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/buffers.h"
#include "fast/fast_input.h"
#include "scan/ps_scanner.h"

// Makes the next block of the input current; false when there is none.
// Meeting the end (or an error) sets the flags the one-character reader
// would show at that point.
bool next_block(fast_input& in);

// fill_file_buff with the maximum file_buff_size over the blocks: stores
// at dest and the classes at cls (each with the fill's room and slack after
// it); stored receives the number of bytes stored. Unlike fill_file_buff it
// stores a tab as a blank outside string literals (where every record
// writes it as one), and a CR (class psc_added) before an LF that does not
// follow a stored CR, so that every line end in the text is a CR LF; hence
// it may store up to twice as many bytes as it takes.
std::uint64_t fast_fill(fast_input& in, char* dest, unsigned char* cls,
                        std::size_t& stored, int& end_flag,
                        std::int64_t& comment_count, ps_scan& s);

// The next byte a fill would store, as fill_next_character finds it: its
// class, with the byte in c, or -1 when the input ends first. dropped
// receives the comment bytes passed over.
int fast_next_stored(fast_input& in, ps_scan& s, int& c, std::int64_t& dropped);

// As peek_input: up to n of the input's next bytes (n at most
// ps_line_lookahead), read ahead into the block; bytes receives where they
// are. Returns how many there are: n, or fewer at the end of the input.
std::size_t fast_peek_input(fast_input& in, std::size_t n,
                            const unsigned char** bytes);
