// One pair of a run converted once its files are open: the file box, the
// first fill's notice and empty test for a run's first file, the records.
#pragma once

#include <string>

#include "run/convert_file.h"
#include "support/file_rec.h"

// As the conversion run converts its first file (first; ahead what was
// read of an input that could not be rewound) or a later one of its list.
// True converted; false after its message (a failed write, text that
// cannot be broken, an empty first file...), both files closed and the
// output's new file removed (or, after the break error, put in place).
bool convert_pair(conversion& c, file_rec& input, file_rec& output,
                  const std::string& ahead, bool first);

// The same for a pair whose file box the run has drawn.
bool convert_shown_pair(conversion& c, file_rec& input, file_rec& output,
                        const std::string& ahead, bool first);
