#include "run/convert_pair.h"

#include <cstdio>

#include "files/openfile.h"
#include "files/output_file.h"
#include "platform/pipe_size.h"
#include "run/display.h"
#include "support/run_report.h"

namespace {

int stop_pair(file_rec& input, file_rec& output) {
  close_file(input);
  discard_output(output);
  return 0;
}

}  // namespace

int convert_shown_pair(conversion& c, file_rec& input, file_rec& output,
                       const std::string& ahead, int first) {
  start_file(c);
  if (first) {
    if (!give_back_ahead(c, input, ahead)) {
      report_read_error(input.name);
      return stop_pair(input, output);
    }
    if (first_fill(c, input) == 0 && !std::ferror(input.stream)) {
      report_empty_input(input.name);
      return stop_pair(input, output);
    }
  }
  return convert_file(c, input, output);
}

int convert_pair(conversion& c, file_rec& input, file_rec& output,
                 const std::string& ahead, int first) {
  set_report_file(input.name);
  file_box(input.name, output.name, c.counts);
  widen_pipe(input.stream);
  widen_pipe(output.stream);
  return convert_shown_pair(c, input, output, ahead, first);
}
