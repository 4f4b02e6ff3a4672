#include "files/command_line.h"

#include "files/dir_file.h"
#include "files/file_names.h"
#include "files/openfile.h"
#include "files/output_file.h"
#include "files/output_names.h"
#include "files/same_file.h"
#include "help/help_request.h"
#include "platform/console_out.h"
#include "support/bell_message.h"

int parse_command_line(int argc, char** argv, int required_args,
                       const char* usage_text, const char* help_text,
                       int ftype, run_names& names, file_rec& input,
                       file_rec& output, file_rec& directory, int& dir_mode) {
  if (argc == 2 && answer_help_request(argv[1], help_text)) return 0;
  if (argc <= required_args) {
    bell_message(1, console_out(), usage_text);
    return 0;
  }

  split_name(argv[1], names.in_base, names.in_ext);
  if (names.in_ext.empty()) names.in_ext = names.default_in_ext;
  input.name = names.in_base + names.in_ext;
  if (!openfile(input, ftype, mode_read)) return 0;
  if (!detect_dir_file(input, directory, dir_mode, names.input_ahead)) return 0;

  if (dir_mode) {
    directory_extensions(argc, argv, names);
    // The first pair's output is checked against its input and the
    // directory file there.
    if (!first_dir_entry(directory, input, output, ftype, names.default_in_ext,
                         names.out_ext, names.in_base, names.listed))
      return 0;
  } else {
    single_output_name(argc, argv, names);
    output.name = names.out_base + names.out_ext;
    if (!output_allowed(output.name, input, nullptr)) {
      std::fclose(input.stream);
      input.stream = nullptr;
      return 0;
    }
  }
  return open_output(output, ftype);
}
