#include "help/help_request.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/output_file.h"
#include "help/help_viewer.h"
#include "help/line_pager.h"
#include "help/status_line.h"
#include "platform/console_out.h"
#include "support/failure_reason.h"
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
    bool failed = std::fputs(help_text, help_file.stream) == EOF;
    int error = errno;
    if (failed) {
      discard_output(help_file);
    } else if (!commit_output(help_file)) {
      failed = true;
      error = errno;
    }
    if (failed) {
      const char* reason = write_failure_reason(error);
      if (!report_quiet_line(help_file.name, no_line, std::string("error writing: ") + reason)) {
        std::fputc('\a', console_out());
        status_line(0, 1, 1, ("Error writing to help!  " + std::string(reason)).c_str());
      }
      return help_failed;
    }
    status_line(0, 1, 1, "Done");
    return help_answered;
  }
  return help_not_asked;
}
