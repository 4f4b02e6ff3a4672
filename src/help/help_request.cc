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

const char help_title[] = "*   Help   *";

int answer_help_request(const char* argument, const char* help_text) {
  if (std::strcmp(argument, "?") == 0) {
    if (!help_viewer(help_text, help_title)) line_pager(help_text);
    return 1;
  }
  if (std::strcmp(argument, "??") == 0) {
    status_line(1, 1, 1, "Writing file \"help\"...");
    file_rec help_file;
    help_file.name = "help";
    if (!open_output(help_file, ftype_text)) return 1;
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
      std::fputc('\a', console_out());
      status_line(0, 1, 1,
                  ("Error writing to help!  " + std::string(write_failure_reason(error))).c_str());
      return 1;
    }
    status_line(0, 1, 1, "Done");
    return 1;
  }
  return 0;
}
