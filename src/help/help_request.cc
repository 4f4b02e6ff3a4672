#include "help/help_request.h"

#include <cstdio>
#include <cstring>

#include "files/openfile.h"
#include "help/help_viewer.h"
#include "help/line_pager.h"
#include "help/status_line.h"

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
    if (!openfile(help_file, ftype_text, mode_write)) return 1;
    std::fprintf(help_file.stream, "%s", help_text);
    std::fclose(help_file.stream);
    status_line(0, 1, 1, "Done");
    return 1;
  }
  return 0;
}
