#include "run/conversion_run.h"

#include <cstdio>
#include <new>
#include <vector>

#include "files/command_line.h"
#include "files/dir_file.h"
#include "files/run_names.h"
#include "files/run_options.h"
#include "help/help_texts.h"
#include "platform/console_charset.h"
#include "platform/console_out.h"
#include "run/convert_file.h"
#include "run/display.h"
#include "support/bell_message.h"
#include "support/offset_vector.h"

namespace {

void close_stream(file_rec& rec) {
  if (rec.stream) std::fclose(rec.stream);
  rec.stream = nullptr;
}

// The failure paths before and at the first fill close the run's files.
int stop_run(const std::string& message, file_rec& input, file_rec& output,
             file_rec& directory, int dir_mode) {
  bell_message(1, console_out(), message);
  close_stream(input);
  close_stream(output);
  if (dir_mode) close_stream(directory);
  return 1;
}

}  // namespace

int conversion_run(int argc, char** argv) {
  detect_console_charset();
  set_console_buffering();

  file_rec input, output, directory;
  int dir_mode = 0;
  run_names names;

  title_box("Ruvek  " RUVEK_VERSION, "Apr 11 1991");
  names.default_in_ext = ".ps";
  names.default_out_ext = ".out";
  run_options options;
  int first_word = 1;
  if (!take_options(argc, argv, options, first_word)) return 1;
  // The words after the options, behind the program's name.
  std::vector<char*> words{argc > 0 ? argv[0] : nullptr};
  if (first_word < argc) words.insert(words.end(), argv + first_word, argv + argc);
  words.push_back(nullptr);
  if (!parse_command_line(static_cast<int>(words.size()) - 1, words.data(), 1,
                          usage_text, help_text, ftype_binary, names, input,
                          output, directory, dir_mode))
    return 1;

  offset_vector<char> line = char_vector(0, line_buff_high);
  if (!line)
    return stop_run("\nNot enough memory for line buffer!\n", input, output,
                    directory, dir_mode);
  char* file_data = new (std::nothrow) char[file_buff_size + 1];
  // The classes of the characters in both buffers.
  unsigned char* classes =
      new (std::nothrow) unsigned char[file_buff_size + 1 + line_buff_high + 1];
  if (!file_data || !classes) {
    delete[] file_data;
    delete[] classes;
    free_char_vector(line, 0);
    return stop_run("\nNot enough memory for file buffer!\n", input, output,
                    directory, dir_mode);
  }

  conversion c;
  c.file.data = file_data;
  c.line.text = line.data();
  c.fill.scan.keep_comments = options.keep_comments;
  c.file.cls = classes;
  c.line.cls = classes + file_buff_size + 1;
  auto release = [&] {
    delete[] file_data;
    delete[] classes;
    free_char_vector(line, 0);
  };

  file_box(input.name, output.name, c.counts);
  start_file(c);
  if (first_fill(c, input) == 0 && !std::ferror(input.stream)) {
    release();
    return stop_run("\nfill_file_buff:  input file " + input.name +
                        " is empty!\n",
                    input, output, directory, dir_mode);
  }

  for (;;) {
    if (!convert_file(c, input, output)) {
      if (dir_mode) close_stream(directory);
      release();
      return 1;
    }
    if (!dir_mode) break;
    if (!next_dir_entry(directory, input, output, ftype_binary,
                        names.default_in_ext, names.in_base, names.out_ext,
                        names.listed))
      break;
    // A later file's first fill is made by its first top-up.
    file_box(input.name, output.name, c.counts);
    start_file(c);
  }

  if (dir_mode || c.counts.char_count > 100000)
    bell_message(1, console_out(), "\n\nDone\n");
  release();
  return 0;
}
