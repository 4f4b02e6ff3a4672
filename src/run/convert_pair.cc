#include "run/convert_pair.h"

#include <cstdio>

#include "files/input_replay.h"
#include "files/openfile.h"
#include "files/output_file.h"
#include "options/run_options.h"
#include "platform/pipe_size.h"
#include "run/display.h"
#include "run/encode_file.h"
#include "support/run_report.h"

namespace {

// Whether the file can be carried whole if its text proves unsafe: its
// input readable again, its output held back until the decision. A file
// that cannot be is converted as text alone, as with --encode none.
bool ready_to_carry(file_rec& input, file_rec& output, const std::string& ahead,
                    input_replay& replay) {
  return prepare_replay(input, ahead, replay) && hold_output(output);
}

// The file converted again from its start, whole, as --encode ascii85
// carries it, into an output begun again; the note after its closing line
// says why.
file_outcome carry_whole(conversion& c, file_rec& input, file_rec& output,
                         input_replay& replay) {
  if (!restart_output(output)) {
    close_file(input);
    return file_outcome::failed;
  }
  if (!replay_input(input, replay)) {
    report_read_error(input.name);
    return abandon_file(input, output);
  }
  run_options whole;
  whole.encode = encode_ascii85;
  whole.record_length = static_cast<int>(c.line.window) - 1;
  c.counts = run_counters{};
  return encode_file(whole, encode_input{&input, nullptr, 0}, output, c.counts,
                     false, c.carry);
}

// The pair's outcome: converted, or failed as convert_pair says.
file_outcome convert_in_box(conversion& c, file_rec& input, file_rec& output,
                            const std::string& ahead, bool first) {
  start_file(c);
  input_replay replay;
  c.carry_ready =
      c.auto_carry && ready_to_carry(input, output, first ? ahead : std::string(), replay);
  if (first) {
    if (!give_back_ahead(c, input, ahead)) {
      report_read_error(input.name);
      return abandon_file(input, output);
    }
    if (read_first_fill(c, input, console_display()) == 0 && !std::ferror(input.stream)) {
      report_empty_input(input.name);
      return abandon_file(input, output);
    }
  }
  const file_outcome converted = convert_file(c, input, output);
  if (converted != file_outcome::to_carry) return converted;
  return carry_whole(c, input, output, replay);
}

}  // namespace

bool convert_shown_pair(conversion& c, file_rec& input, file_rec& output,
                        const std::string& ahead, bool first) {
  return convert_in_box(c, input, output, ahead, first) == file_outcome::converted;
}

bool convert_pair(conversion& c, file_rec& input, file_rec& output,
                  const std::string& ahead, bool first) {
  set_report_file(input.name);
  file_box(input.name, output.name, c.counts);
  widen_pipe(input.stream);
  widen_pipe(output.stream);
  return convert_shown_pair(c, input, output, ahead, first);
}
