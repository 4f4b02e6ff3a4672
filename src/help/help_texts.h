// The program's fixed texts: the usage reminder, the help text, and what
// --help and --version write.
#pragma once

#include "help/version.h"

extern const char usage_text[];
extern const char help_text[];

// Written by -h and --help to standard output: the use and the options.
extern const char options_text[];
// What --version writes: version.h.
