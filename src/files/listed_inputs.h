// The files a run's list names as inputs, so that no pair's output is
// written over a file the list still has to convert (or has converted), the
// outputs its pairs have written, so that no later pair replaces one, and
// the inputs of its pairs, so that a name given twice is told as such.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>

#include "support/file_rec.h"

struct listed_inputs {
  std::set<std::pair<dev_t, ino_t>> files;  // device and inode of each
  std::set<std::pair<dev_t, ino_t>> written;
  std::set<std::pair<dev_t, ino_t>> paired;  // the inputs of pairs so far
};

// Notes the file name, if it exists, as one the list names as an input.
void note_listed_input(const std::string& name, listed_inputs& listed);

// Whether out_name is an existing file that the list names as an input.
bool is_listed_input(const std::string& out_name, const listed_inputs& listed);

// Notes the file out_name as an output the run has written.
void note_written_output(const std::string& out_name, listed_inputs& listed);

// Whether out_name is an existing file that the run has written as an output.
bool is_written_output(const std::string& out_name, const listed_inputs& listed);

// Notes the open input as a pair's. Returns whether an earlier pair had the
// same file as its input (its stream, or its name when it has none).
bool note_pair_input(const file_rec& input, listed_inputs& listed);
