// Inputs given by mistake: a compressed file, an archive or a PDF file,
// told by the signature its first bytes carry, which no PostScript file
// begins with.
#pragma once

#include <cstddef>
#include <string_view>

// What start begins with: "gzip data", "bzip2 data", "xz data", "zstd
// data", "zip data" or "PDF"; null for anything else.
const char* foreign_format(std::string_view start);

// Whether start is shorter than a signature that it begins: only then is
// more of the input waited for (from a pipe or a terminal) to tell.
bool may_begin_foreign(std::string_view start);

// Whether a run with the --encode form encode refuses such an input: every
// run but one that names an encoding (ascii85, flate), which carries any
// bytes whole.
bool foreign_format_refused(int encode);
