// Eight ASCII85 groups at a time with AVX2, for the processors that have it
// (the fast path's form in use says whether to).
#pragma once

#include <cstddef>

// Writes the 40 characters of the eight groups of four bytes at data to
// out, with a CR LF after the first room of them when room is below 40,
// and returns true, when no group is four zero bytes (which are "z");
// returns false, out left as it was, when one is. It stores up to 48
// bytes: those past the characters are for the next to cover. Only to be
// called where the AVX2 form runs.
bool a85_eight_groups(const unsigned char* data, char* out, std::size_t room);
