#include "run/conversion_run.h"

// Interim until the command line exists.
int conversion_run(int, char**) { return 1; }
