// The line between the header and the data of an encoded file: it runs
// the data that follows it as the program, through the filters that undo
// the encoding (the forms are run_options' encode_ascii85 and encode_flate).
#pragma once

#include "options/run_options.h"

const char* loader_line(int method);
