#include "help/help_request.h"

#include <cstdio>
#include <cstring>

#include "files/output_file.h"
#include "help/help_viewer.h"
#include "help/line_pager.h"
#include "help/status_line.h"
#include "platform/console_out.h"
#include "support/run_report.h"

const char help_title[] = "*   Help   *";

int answer_help_request(const char* argument, const char* help_text) {
  if (std::strcmp(argument, "?") == 0) {
    if (!help_viewer(help_text, help_title)) line_pager(help_text);
    return help_answered;
  }
  if (std::strcmp(argument, "??") == 0) {
    status_line(1, 1, 1, "Writing file \"help\"...");
    file_rec help_file;
    help_file.name = "help";
    if (!open_output(help_file, ftype_text)) return help_failed;
    // A full disk may show at the write or only at the close.
    const int written = std::fputs(help_text, help_file.stream) != EOF;
    if (!written) discard_output(help_file);
    if (!written || !commit_output(help_file)) {
      if (!report_plain(help_file.name, no_line, "error writing")) {
        std::fputc('\a', console_out());
        status_line(0, 1, 1, "Error writing to help!  Disk full?");
      }
      return help_failed;
    }
    status_line(0, 1, 1, "Done");
    return help_answered;
  }
  return help_not_asked;
}
