// The three standard descriptors, open before the program opens any file of
// its own: a closed one would be taken by the next file opened, and the
// console would be written into it.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Returns
// those found closed: bit fd (1 << fd) set for each.
int open_standard_descriptors();

// Whether standard error is the open file standard output is (2>&1, or
// both the same file): a copy of a message there would show it twice.
bool standard_error_is_output();
