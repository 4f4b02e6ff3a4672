#include "run/convert_file.h"

#include <cerrno>
#include <cstdio>

#include "files/input_start.h"
#include "files/output_file.h"
#include "platform/box_text.h"
#include "platform/console_out.h"
#include "run/display.h"
#include "support/run_report.h"

namespace {

file_outcome read_failed(file_rec& input, file_rec& output) {
  std::fputs(closing_line().c_str(), console_out());
  report_input_read_error(input);
  // An output that lacks the rest of its input does not replace the old.
  return abandon_file(input, output);
}

// After the closing line: what the input holds that cannot travel in
// records, so that the output will not draw the same.
void report_data(const conversion& c, const file_rec& input) {
  const ps_scan& s = c.fill.scan;
  if (!s.found_binary && !s.found_stream) return;
  const char* what = s.found_binary && s.found_stream
                         ? "binary bytes and a stream read by byte count"
                     : s.found_binary ? "binary bytes"
                                      : "a stream read by byte count";
  report_warning(input.name,
                 std::string("holds ") + what +
                     "; its output will not draw the same. --encode ascii85 "
                     "carries it whole",
                 "Warning: " + input.name + " holds " + what +
                     "; its output will not draw the same. --encode ascii85 "
                     "carries it whole.\n");
}

file_outcome finish_file(conversion& c, file_rec& input, file_rec& output) {
  progress_line(c.counts, false);
  std::fputs(closing_line().c_str(), console_out());
  report_data(c, input);
  report_input_start(input);
  close_file(input);
  if (!commit_output(output)) {
    // After the closing line, the failure's report has one of its own.
    write_failure(c.error, errno);
    return stop_conversion(c.error, input, output);
  }
  return file_outcome::converted;
}

}  // namespace

file_outcome convert_file(conversion& c, file_rec& input, file_rec& output,
                          conversion_path path) {
  switch (convert_records(c, input, output, console_display(), path)) {
    case records_end::converted:
      return finish_file(c, input, output);
    case records_end::to_carry:
      return file_outcome::to_carry;
    case records_end::read_failed:
      return read_failed(input, output);
    case records_end::stopped:
      break;
  }
  return stop_conversion(c.error, input, output);
}
