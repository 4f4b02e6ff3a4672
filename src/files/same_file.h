// The guard that keeps an output from being written over a file the run is
// reading: its own input, or the directory file of a directory run.
#pragma once

#include <string>

#include "support/file_rec.h"

// Returns whether out_name may be opened for writing: false after writing
// "\nCannot allow infile = outfile\n\n" when out_name equals the input's name
// or the directory file's (when given) character for character, or names the
// same file (device and inode) through any other spelling or a link. Only
// looks: nothing is created, opened for writing or closed.
bool output_allowed(const std::string& out_name, const file_rec& input,
                    const file_rec* directory);

// The same for the open stream out (standard output): false after the same
// message when it is a regular file and the input's, as
// "ruvek x.ps - >> x.ps" makes it.
bool output_stream_allowed(std::FILE* out, const file_rec& input);
