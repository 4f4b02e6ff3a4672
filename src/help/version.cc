#include "help/version.h"

// RUVEK_VERSION is defined for this file alone (CMakeLists.txt).
const char version_number[] = RUVEK_VERSION;

const char version_text[] =
    "ruvek " RUVEK_VERSION "\n"
    "Cuts PostScript into CR LF records of at most 79 characters, splitting no token.\n";
