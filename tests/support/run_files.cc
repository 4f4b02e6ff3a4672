/*
 * Plays the start and the end of a run inside the test process: parse_run turns words into a
 * command line and opens the files it names, and close_run later commits the output and closes the
 * streams. The records may share a stream, which close_run allows for.
 */
#include "support/run_files.h"

#include "files/command_line.h"
#include "files/output_file.h"
#include "support/console_capture.h"

parsed_run parse_run(const std::vector<std::string>& args) {
  std::vector<std::string> words{"ruvek"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into words, which must not change while argv is in use.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  parsed_run run;
  run.names.default_in_ext = ".ps";
  run.names.default_out_ext = ".out";
  console_capture console;
  const command_line line =
      read_command_line(static_cast<int>(words.size()), argv.data());
  run.result = line.asked != asked_convert
                   ? 0
                   : open_run_files(line, ftype_binary, run.names, run.input,
                                    run.output, run.directory, run.dir_mode);
  run.console = console.text();
  return run;
}

void close_run(parsed_run& run) {
  std::FILE* closed[3] = {};
  int n = 0;
  // The output is put in place, as a finished conversion puts it.
  if (run.output.stream && run.output.stream != run.input.stream &&
      run.output.stream != run.directory.stream)
    commit_output(run.output);
  // If input and output share a stream, input closes it and notes it in closed[0]; output then
  // finds it there and only clears its pointer.
  for (file_rec* rec : {&run.input, &run.output, &run.directory}) {
    if (!rec->stream) continue;
    bool seen = false;
    for (int i = 0; i < n; ++i) seen = seen || closed[i] == rec->stream;
    if (!seen) std::fclose(closed[n++] = rec->stream);
    rec->stream = nullptr;
  }
}
