// Test helper: the command line of a run read and its files opened with the
// run's own values, and what it left behind.
#pragma once

#include <string>
#include <vector>

#include "files/run_names.h"
#include "support/file_rec.h"

struct parsed_run {
  int result = -1;
  int dir_mode = -1;
  run_names names;
  file_rec input, output, directory;
  std::string console;  // everything shown while parsing
};

// Reads "ruvek" followed by args and, when it asks for a conversion, opens
// its files with ".ps", ".out" and binary files, as the conversion run does
// (result 0 for any other request; else what open_run_files returned).
parsed_run parse_run(const std::vector<std::string>& args);

// Closes whatever streams the run still holds (each once) and clears them;
// the output is put in place (commit_output).
void close_run(parsed_run& run);
