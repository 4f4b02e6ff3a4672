// Eight ASCII85 groups at a time with AVX2, for the processors that have it
// (the fast path's form in use says whether to).
#pragma once

// Writes the 40 characters of the eight groups of four bytes at data into
// c and returns true, when no group is four zero bytes (which are "z");
// returns false, c left as it was, when one is. Only to be called where
// the AVX2 form runs.
bool a85_eight_groups(const unsigned char* data, char* c);
