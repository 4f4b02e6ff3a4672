// The run of --decode IN OUT: the bytes that an encoded file carries
// written to OUT (a name, or "-" for standard output), nothing added.
#pragma once

#include "files/command_line.h"

// The run for a command line that asks for a decoding (two names). The
// console shows the file box, the progress row and the closing line as a
// conversion does (Input line: records read; Output line: lines of the
// bytes given back). Returns 0; 1 after a failure it reported: the file is
// not an encoded file, its data is cut short or damaged (the output's new
// file removed, an earlier output kept), or a file cannot be opened or
// read.
int decode_run(const command_line& line);
