// The files a directory list names as inputs, so that no pair's output is
// written over a file the list still has to convert (or has converted), and
// the outputs its pairs have written, so that no later pair replaces one.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>

struct listed_inputs {
  std::set<std::pair<dev_t, ino_t>> files;  // device and inode of each
  std::set<std::pair<dev_t, ino_t>> written;
};

// 1 when out_name is an existing file that the list names as an input.
int is_listed_input(const std::string& out_name, const listed_inputs& listed);

// Notes the file out_name as an output the run has written.
void note_written_output(const std::string& out_name, listed_inputs& listed);

// 1 when out_name is an existing file that the run has written as an output.
int is_written_output(const std::string& out_name, const listed_inputs& listed);
