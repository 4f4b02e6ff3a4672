// Passing over the rest of a line of a stream.
#pragma once

#include <cstdio>

// Reads up to and including the first CR or LF: 1 then, 0 when the end of
// input came first.
int skip_rest_of_line(std::FILE* stream);
