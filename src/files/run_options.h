// The options of a run: the words before the file names that begin with
// "--", read in one place.
#pragma once

struct run_options {
  int keep_comments = 0;  // --keep-comments: keep comments that begin a line
};

// Reads the options that follow the program's name in argv, up to the first
// word that is not one ("--" ends them and is taken too). first_word
// receives the index of the first word after them. Returns 0 after
// reporting an unknown option on the console, else 1.
int take_options(int argc, char** argv, run_options& options, int& first_word);
