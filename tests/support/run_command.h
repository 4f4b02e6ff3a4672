// Test helper: runs another program (a tool of the distribution) with a time
// limit and hands back what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

struct command_result {
  std::string output;  // standard output and standard error, interleaved
  int status = -1;     // exit status; -1 when it was killed or did not exit
  bool timed_out = false;
};

// Runs argv[0] (looked up on PATH) with the rest as arguments, standard
// input from stdin_path (default /dev/null), standard output to stdout_path
// when one is given (then output holds standard error alone). The program
// is killed after limit_seconds.
command_result run_command(const std::vector<std::string>& argv,
                           int limit_seconds, const std::string& stdin_path = "",
                           const std::string& stdout_path = "");

// The program's full path when it is on PATH, else "".
std::string find_program(const std::string& name);
