// The command line's name rules after the input: the output name of a
// single-file run and the run's extensions in a directory run.
#pragma once

#include "files/run_names.h"

// From the second word, if any (argv[0] is the program, argv[1] the input):
// sets names.out_base and names.out_ext. No second word: the input's base
// and default_out_ext; an existing folder (with or without "/"): in it, the
// last part of the input's base and default_out_ext; an existing device,
// FIFO or socket: the word as written, no extension added; an extension
// alone (is_extension): the input's base
// and the word, whole; a word without an extension: the word and
// default_out_ext; otherwise the word split as split_name splits it.
void single_output_name(int argc, char** argv, run_names& names);

// A single extension after the directory file is the output's (out_ext);
// two are the input's (default_in_ext) and the output's. Anything that is
// not an extension leaves the defaults.
void directory_extensions(int argc, char** argv, run_names& names);
