/*
 * Passes the command line on; conversion_run's result becomes the exit status.
 */
#include "run/conversion_run.h"

int main(int argc, char** argv) { return conversion_run(argc, argv); }
