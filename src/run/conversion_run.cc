#include "run/conversion_run.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include "files/command_line.h"
#include "files/input_start.h"
#include "files/output_file.h"
#include "files/run_names.h"
#include "options/run_options.h"
#include "help/help_request.h"
#include "help/help_texts.h"
#include "help/version.h"
#include "platform/console_charset.h"
#include "platform/console_out.h"
#include "platform/standard_descriptors.h"
#include "run/conversion_setup.h"
#include "run/convert_file.h"
#include "run/convert_pair.h"
#include "run/decode_run.h"
#include "run/display.h"
#include "run/each_run.h"
#include "run/encode_run.h"
#include "run/memory_shortage.h"
#include "run/list_run.h"
#include "support/bell_message.h"
#include "support/failure_reason.h"
#include "support/run_report.h"

namespace {

// The failure paths before and at the first fill close the run's files; the
// output's new file goes, so that an earlier output stays.
int stop_run(file_rec& input, file_rec& output, file_rec& directory,
             int dir_mode) {
  close_file(input);
  discard_output(output);
  if (dir_mode) close_file(directory);
  return 1;
}

// Where the console goes and what it shows, once the command line is read.
void set_up_console(const command_line& asked) {
  // Standard output carries the records: the console goes beside them.
  if (asked.records_to_stdout) {
    set_console_out(stderr);
    set_console_buffering();
  }
  // A quiet run shows nothing on the console; its problems are quiet lines
  // on standard error. The help viewer is shown all the same: it was asked.
  if (asked.options.quiet && asked.asked != asked_help_viewer) {
    set_quiet_reports(stderr);
    if (std::FILE* nowhere = discarding_stream()) set_console_out(nowhere);
  }
  // A console in a file or a pipe is not read as the run goes: its problems
  // are said on standard error too, where a terminal usually still is.
  if (!quiet_run() && console_out() == stdout && !isatty(STDOUT_FILENO) &&
      !standard_error_is_output())
    set_report_copies(stderr);
  set_every_progress_row(isatty(fileno(console_out())) != 0);
}

// What a run that converts no file answers (a usage error, the help, a
// closed standard output for the records): its status; none for a run
// that goes on to its files.
std::optional<int> answer_without_files(const command_line& asked, int closed_at_start) {
  if (asked.asked == asked_error) {
    show_usage(asked.refused, "\n" + asked.refused + "\n" + usage_text);
    return 2;
  }
  // Quiet, the help viewer comes without the title box.
  if (!asked.options.quiet) title_box(std::string("Ruvek  ") + version_number, "Apr 11 1991");
  if (asked.asked == asked_usage) {
    show_usage("no input file named", usage_text);
    return 1;
  }
  if (asked.asked == asked_help_viewer || asked.asked == asked_help_file)
    return answer_help_request(asked.names[0].c_str(), help_text) == help_answered ? 0 : 1;
  // Records for a standard output closed at the start would go to the
  // /dev/null opened in its place, and the run would seem to succeed.
  if (asked.records_to_stdout && (closed_at_start & (1 << 1))) {
    report_problem("-", no_line,
                   std::string("error writing: ") + standard_output_closed_text,
                   write_failure_message("-", standard_output_closed_text));
    return 1;
  }
  return std::nullopt;
}

// The run's files opened and converted, encoded, or each name in turn.
int run_files(const command_line& asked) {
  set_start_encoding(asked.options.encode);
  file_rec input, output, directory;
  int dir_mode = 0;
  run_names names;
  names.default_in_ext = ".ps";
  names.default_out_ext = ".out";
  const run_options& options = asked.options;
  // Under --each the files are opened one name at a time (each_run).
  const int opened =
      options.each ? run_files_open
                   : open_run_files(asked, ftype_binary, names, input, output,
                                    directory, dir_mode);
  if (opened == run_files_too_many) {
    const std::string refused = too_many_names(asked.names[2]);
    show_usage(refused, "\n" + refused + "\n" + usage_text);
    return 2;
  }
  if (opened != run_files_open) return 1;
  if (dir_mode || options.each) let_replaced_files_go_later();
  // Under --each every file is encoded by its own job (each_run).
  if (encodes_every_file(options.encode) && !options.each)
    return encode_run(options, input, output, directory, dir_mode, names);

  conversion c;
  const int set_up = set_up_conversion(c, options);
  if (set_up == setup_no_line_buffer) {
    report_no_line_buffer();
    return stop_run(input, output, directory, dir_mode);
  }
  if (set_up == setup_no_file_buffer) {
    report_no_file_buffer();
    return stop_run(input, output, directory, dir_mode);
  }
  if (options.each) return each_run(c, asked);
  const list_run run{input, output, directory, dir_mode != 0, names, c.counts};
  return run_list(run, options.jobs, [&](file_rec& in, file_rec& out, bool first) {
    // A later file's first fill is made by its first top-up.
    return convert_shown_pair(c, in, out, names.input_ahead, first) != 0;
  });
}

}  // namespace

int conversion_run(int argc, char** argv) {
  end_run_when_memory_is_short();
  // Before any file is opened: no file may take the place of the console.
  const int closed_at_start = open_standard_descriptors();
  // A console that went away (a closed pipe) must not end a conversion.
  std::signal(SIGPIPE, SIG_IGN);
  detect_console_charset();
  set_console_buffering();

  const command_line asked = read_command_line(argc, argv);
  if (asked.asked == asked_help || asked.asked == asked_version) {
    std::fputs(asked.asked == asked_help ? options_text : version_text, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  set_up_console(asked);
  if (const std::optional<int> status = answer_without_files(asked, closed_at_start))
    return *status;
  if (asked.options.decode) return decode_run(asked);
  return run_files(asked);
}
