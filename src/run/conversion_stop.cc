#include "run/conversion_stop.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "files/output_file.h"
#include "platform/box_text.h"
#include "platform/console_out.h"
#include "support/failure_reason.h"
#include "support/run_report.h"
#include "support/visible_text.h"

namespace {

void report_break_error(const conversion_error& error) {
  // The line is the one being cut: in_lines lines have ended before it.
  const std::int64_t line = error.in_lines + 1;
  if (report_quiet_line(report_file(), line,
                   "cannot be cut into records of at most " +
                       std::to_string(error.window - 1) + " characters"))
    return;
  // The whole message in one write to the console, the offending text in
  // its visible form.
  char head[160];
  std::snprintf(head, sizeof head,
                "\a\n\nError!\nUnable to break input line number %" PRId64
                " into pieces less than %i bytes!\nOffending piece of text "
                "is\n",
                line, static_cast<int>(error.window));
  const std::string message =
      head + visible_text(std::string_view(error.text, error.window)) +
      "\nCheck last line of output file for context.\n";
  std::fwrite(message.data(), 1, message.size(), console_out());
}

}  // namespace

void report_write_failure(const file_rec& output, int error) {
  const char* reason = write_failure_reason(error);
  if (report_quiet_line(output.name, no_line, std::string("error writing: ") + reason))
    return;
  std::FILE* console = console_out();
  std::fputs(closing_line().c_str(), console);
  std::fputs(("\a" + write_failure_message(output.name, reason)).c_str(), console);
}

file_outcome abandon_file(file_rec& input, file_rec& output) {
  close_file(input);
  discard_output(output);
  return file_outcome::failed;
}

file_outcome stop_conversion(const conversion_error& error, file_rec& input,
                             file_rec& output) {
  if (error.kind != conversion_break) {
    report_write_failure(output, error.write_errno);
    return abandon_file(input, output);
  }
  report_break_error(error);
  // The offending text ends the output, with a bare LF, for context; that
  // output stands, as far as it goes.
  if (output.stream) {
    std::fwrite(error.text, 1, error.window, output.stream);
    std::fputc('\n', output.stream);
  }
  commit_output(output);
  close_file(input);
  return file_outcome::failed;
}

