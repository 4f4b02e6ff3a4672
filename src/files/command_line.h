// The command line of a run: read into one result (what was asked,
// the names, the options) with no console output, and the opening of the
// files of a single-file or directory run from that result.
#pragma once

#include <string>
#include <vector>

#include "files/run_names.h"
#include "options/run_options.h"
#include "support/file_rec.h"

// What the command line asks for.
enum : int {
  asked_convert,      // a conversion run over names
  asked_help_viewer,  // "?" alone: the help shown
  asked_help_file,    // "??" alone: the help written to the file "help"
  asked_usage,        // no name: the usage text
  asked_help,         // -h or --help
  asked_version,      // --version
  asked_error,        // a refused option, or more names than a run takes
};

struct command_line {
  int asked = asked_usage;
  std::vector<std::string> names;  // the words that are not options, in order
  run_options options;
  std::string refused;  // asked_error: the line naming what was refused
  // The converted records go to standard output: the first name is "-" with
  // no second, or the second name is "-".
  int records_to_stdout = 0;
};

// Options may stand anywhere before "--"; after it every word is a name.
// After a refused option the rest are read as names only. More names than
// any run takes (four, or three after "-") are refused as too_many_names
// names the first word not taken; three are left to open_run_files, since
// only a directory file takes three.
command_line read_command_line(int argc, char** argv);

// The refusal of the names from word on: "Too many names: WORD".
std::string too_many_names(const std::string& word);

// The name standing for standard input and standard output.
inline constexpr char pipe_name[] = "-";

// What open_run_files returns.
enum : int {
  run_files_failed = 0,    // a failure, reported on the console
  run_files_open = 1,      // the run's files are open
  run_files_too_many = 2,  // a third name after a plain input (not reported)
};

// For asked_convert: returns 1 with input open for reading at its start
// (names.input_ahead holding what was read of a start that could not be
// rewound) and output open for writing (open_output, or standard output
// itself), dir_mode set; in a directory run also the directory file open
// after the first entry's line, names.default_in_ext holding the run's input
// extension and names.out_ext its output extension. Returns 0 after a
// failure reported on the console; an input that cannot be read on, or a
// refused output, is closed, its stream cleared. A directory file on
// standard input is refused. Returns run_files_too_many, nothing reported
// and the input closed, when three names come with an input that is not a
// directory file.
int open_run_files(const command_line& line, int ftype, run_names& names,
                   file_rec& input, file_rec& output, file_rec& directory,
                   int& dir_mode);
