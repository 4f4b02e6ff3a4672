// The program's entry: the conversion run over one file or over every file
// of a directory file, with its console display.
#pragma once

// Returns the exit status: 0 after a completed conversion run, 1 otherwise.
int conversion_run(int argc, char** argv);
