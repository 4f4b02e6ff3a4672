#include "run/convert_pair.h"

#include <cstdio>

#include "files/output_file.h"
#include "platform/console_out.h"
#include "platform/pipe_size.h"
#include "run/display.h"
#include "support/bell_message.h"
#include "support/visible_text.h"

namespace {

int stop_pair(const std::string& message, file_rec& input, file_rec& output) {
  bell_message(1, console_out(), message);
  if (input.stream) std::fclose(input.stream);
  input.stream = nullptr;
  discard_output(output);
  return 0;
}

}  // namespace

int convert_pair(conversion& c, file_rec& input, file_rec& output,
                 const std::string& ahead, int first) {
  file_box(input.name, output.name, c.counts);
  widen_pipe(input.stream);
  widen_pipe(output.stream);
  start_file(c);
  if (first) {
    if (!give_back_ahead(c, input, ahead))
      return stop_pair("\nError reading from " + visible_text(input.name) + "!\n",
                       input, output);
    if (first_fill(c, input) == 0 && !std::ferror(input.stream))
      return stop_pair("\nfill_file_buff:  input file " + visible_text(input.name) +
                           " is empty!\n",
                       input, output);
  }
  return convert_file(c, input, output);
}
