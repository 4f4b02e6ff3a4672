// One pair of a run converted once its files are open: the file box, the
// first fill's notice and empty test for a run's first file, the records.
#pragma once

#include <string>

#include "run/convert_file.h"
#include "support/file_rec.h"

// As the conversion run converts its first file (first 1; ahead what was
// read of an input that could not be rewound) or a later one of its list.
// Returns 1 converted; 0 after its message, both files closed and the
// output's new file removed. A failed write or a text that cannot be
// broken ends the process, as they end a run.
int convert_pair(conversion& c, file_rec& input, file_rec& output,
                 const std::string& ahead, int first);
