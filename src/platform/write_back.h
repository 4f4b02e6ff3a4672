// Starting the device's writing of what was just written to a file, so that
// it overlaps the work that follows instead of waiting for the file's close
// or rename.
#pragma once

#include <cstddef>
#include <cstdio>

// Flushes stream and, when it is a regular file, asks the kernel to begin
// writing the last n bytes written to it back to its device, without
// waiting for that. Returns false when the flush fails (the caller
// reports the failed write).
bool begin_write_back(std::FILE* stream, std::size_t n);

// Whether stream is a regular file that its opener emptied (a shell's `>`
// over an earlier file) rather than made: the kernel writes such a file
// back all at once when it is last closed, as it does a file that replaces
// another. False where the system cannot tell (no birth time).
bool is_emptied_file(std::FILE* stream);
