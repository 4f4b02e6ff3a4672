#include "files/command_line.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/dir_file.h"
#include "files/file_names.h"
#include "files/input_start.h"
#include "files/list_rest.h"
#include "files/openfile.h"
#include "files/output_file.h"
#include "files/output_names.h"
#include "files/same_file.h"
#include "options/shown_word.h"
#include "platform/write_back.h"
#include "support/run_report.h"

std::string too_many_names(const std::string& word) {
  return "Too many names: " + shown_word(word);
}

namespace {

// The refusals that only the whole command line shows. Returns 0 with
// line.refused set (and line.asked) when the options do not go together.
int options_fit(command_line& line) {
  const run_options& o = line.options;
  if (encodes_every_file(o.encode) && o.decode)
    line.refused = "--encode and --decode cannot be given together";
  else if (o.decode && (o.each || o.jobs_given))
    line.refused =
        "--decode cannot be given with --each or --jobs: it takes one "
        "encoded file and its output";
  else if (o.decode && line.names.size() != 2)
    line.refused =
        "--decode takes two names: the encoded file and the output (- for "
        "standard output)";
  else if (encodes_every_file(o.encode) && o.record_length < min_encode_width)
    line.refused = "Record width must be at least " +
                   std::to_string(min_encode_width) + " with --encode: " +
                   std::to_string(o.record_length);
  else
    return 1;
  line.asked = asked_error;
  return 0;
}

}  // namespace

command_line read_command_line(int argc, char** argv) {
  command_line line;
  int options_end = 0;
  for (int at = 1; at < argc;) {
    const char* word = argv[at];
    if (options_end || !is_option_word(word)) {
      line.names.push_back(word);
      ++at;
      continue;
    }
    if (std::strcmp(word, "--") == 0) {
      options_end = 1;
      ++at;
      continue;
    }
    if (line.asked == asked_error) {  // the rest are only looked at for names
      ++at;
      continue;
    }
    switch (take_option(argc, argv, at, line.options, line.refused)) {
      case option_help: line.asked = asked_help; return line;
      case option_version: line.asked = asked_version; return line;
      case option_refused: line.asked = asked_error; break;
      default: break;
    }
  }
  const std::vector<std::string>& n = line.names;
  line.records_to_stdout =
      (n.size() == 1 && n[0] == pipe_name) || (n.size() >= 2 && n[1] == pipe_name);
  if (line.options.each) {
    // Each name is a file converted alone, into a file of its own.
    line.records_to_stdout = 0;
    for (const std::string& name : n)
      if (name == pipe_name && line.asked != asked_error) {
        line.asked = asked_error;
        line.refused = "--each takes files by name, not -";
      }
  }
  if (line.asked == asked_error) return line;
  if (!options_fit(line)) return line;
  // A directory file takes three names, any other run two; a pipe is never
  // a directory file.
  const std::size_t most = !n.empty() && n[0] == pipe_name ? 2 : 3;
  if (n.size() > most && !line.options.each) {
    line.asked = asked_error;
    line.refused = too_many_names(n[most]);
    return line;
  }
  if (n.empty()) line.asked = asked_usage;
  else if (n.size() == 1 && n[0] == "?") line.asked = asked_help_viewer;
  else if (n.size() == 1 && n[0] == "??") line.asked = asked_help_file;
  else line.asked = asked_convert;
  return line;
}

namespace {

// "README-ps" names README-ps when README-ps.ps is missing and README-ps is
// a file. A folder is not taken: its .ps name is the better message.
int read_as_written(const std::string& name, const std::string& with_ext) {
  struct stat st;
  if (stat(with_ext.c_str(), &st) == 0 || errno != ENOENT) return 0;
  return stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

int open_run_files(const command_line& line, int ftype, run_names& names,
                   file_rec& input, file_rec& output, file_rec& directory,
                   int& dir_mode) {
  // The name rules read the words as a program's arguments.
  std::vector<char*> argv{nullptr};
  for (const std::string& name : line.names)
    argv.push_back(const_cast<char*>(name.c_str()));
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size()) - 1;

  const bool from_stdin = line.names[0] == pipe_name;
  if (from_stdin) {
    names.in_base = pipe_name;
    names.in_ext.clear();
    input.name = pipe_name;
    input.stream = stdin;
  } else {
    split_name(line.names[0], names.in_base, names.in_ext);
    if (names.in_ext.empty() &&
        !read_as_written(names.in_base, names.in_base + names.default_in_ext))
      names.in_ext = names.default_in_ext;
    input.name = names.in_base + names.in_ext;
    if (!openfile(input, ftype, mode_read)) return 0;
  }
  // A DOS EPS file is its PostScript section from here on, also to the
  // telling of a directory file.
  if (!read_input_start(input)) return 0;
  // Under --each every name is a plain input, even a directory file.
  if (!detect_dir_file(input, directory, dir_mode, names.input_ahead,
                       !line.options.each))
    return 0;

  if (dir_mode && from_stdin) {
    report_problem(pipe_name, no_line,
                   "a directory file cannot come through a pipe",
                   "\nA directory file cannot come through a pipe: give its name\n");
    close_file(input);
    directory.stream = nullptr;
    return 0;
  }
  if (dir_mode) {
    directory_extensions(argc, argv.data(), names);
    // The first pair's output is checked against its input and the
    // directory file there.
    if (!first_dir_entry(directory, names.list, input, output, ftype,
                         names.default_in_ext,
                         names.out_ext, names.in_base, names.listed) ||
        !open_output(output, ftype)) {
      // A list that stops at its first file says what it leaves (once it
      // was read whole and its first entry taken).
      if (names.list.at > 0)
        report_list_rest(rest_of_list(names.list, names.list.at, names.default_in_ext));
      return 0;
    }
    return 1;
  }
  if (line.names.size() > 2) {
    close_file(input);
    return run_files_too_many;
  }
  if (line.records_to_stdout) {
    names.out_base = pipe_name;
    names.out_ext.clear();
    if (!output_stream_allowed(stdout, input)) {
      close_file(input);
      return 0;
    }
    output.name = pipe_name;
    output.stream = stdout;
    output.write_back = is_emptied_file(stdout);
    return 1;
  }
  single_output_name(argc, argv.data(), names);
  output.name = names.out_base + names.out_ext;
  if (!output_allowed(output.name, input, nullptr)) {
    close_file(input);
    return 0;
  }
  return open_output(output, ftype);
}
