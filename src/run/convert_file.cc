#include "run/convert_file.h"

#include <cerrno>
#include <cstdio>

#include "files/input_start.h"
#include "files/openfile.h"
#include "files/output_file.h"
#include "platform/box_text.h"
#include "platform/console_out.h"
#include "reference/file_buffer.h"
#include "reference/record_breaker.h"
#include "run/conversion_stop.h"
#include "run/display.h"
#include "support/bell_message.h"
#include "support/run_report.h"

namespace {

int read_failed(file_rec& input, file_rec& output) {
  std::FILE* console = console_out();
  std::fputs(closing_line().c_str(), console);
  report_input_read_error(input);
  std::fclose(input.stream);
  input.stream = nullptr;
  // An output that lacks the rest of its input does not replace the old.
  discard_output(output);
  return 0;
}

template <class Fill>
std::uint64_t first_fill_with(conversion& c, Fill fill) {
  show_first_reading_notice();
  std::uint64_t taken = fill();
  clear_first_reading_notice();
  c.counts.char_count += c.comment_count;
  return taken;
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

// Whether the file, ended so, is to be carried whole: c.carry set.
bool to_carry(conversion& c, text_outcome outcome) {
  if (!c.carry_ready) return false;
  c.carry = reason_to_carry(c.fill.scan, outcome);
  return c.carry != carry_reason::none;
}

// A conversion the record processing stopped: a break error in a file to
// be carried whole hands it on (every record made so far written out, for
// the output to be dropped); anything else ends here.
int stop_or_carry(conversion& c, file_rec& input, file_rec& output) {
  if (c.error.kind != conversion_break || !to_carry(c, text_outcome::break_error))
    return stop_conversion(c.error, input, output);
  if (c.use_fast) {
    conversion_error ignored;
    fast_write_output(c.fast, output, ignored);
  }
  return file_to_carry;
}

int finish_file(conversion& c, file_rec& input, file_rec& output) {
  if (to_carry(c, text_outcome::converted)) return file_to_carry;
  // The output is buffered: a full disk may only show now.
  if (std::fflush(output.stream) != 0) {
    write_failure(c.error, errno);
    return stop_conversion(c.error, input, output);
  }
  progress_line(c.counts, false);
  std::fputs(closing_line().c_str(), console_out());
  report_data(c, input);
  report_input_start(input);
  std::fclose(input.stream);
  input.stream = nullptr;
  if (!commit_output(output)) {
    // After the closing line, the failure's report has one of its own.
    write_failure(c.error, errno);
    return stop_conversion(c.error, input, output);
  }
  return 1;
}

}  // namespace

void start_file(conversion& c) {
  c.file.length = 0;
  c.file.cursor = 0;
  c.file.data[0] = '\0';
  c.line.length = 0;
  c.line.text[0] = '\0';
  c.line.front_line_start = 1;
  start_fill_state(c.fill);
  c.end_of_text = 0;
  c.error = conversion_error{};
  c.carry_ready = false;
  c.carry = carry_reason::none;
  if (c.use_fast) fast_start_file(c.fast);
}

int give_back_ahead(conversion& c, file_rec& input, const std::string& ahead) {
  if (ahead.empty()) return 1;
  if (c.use_fast) {
    c.fast.in.ahead = ahead;
    return 1;
  }
  for (std::size_t i = ahead.size(); i-- > 0;)
    if (std::ungetc(static_cast<unsigned char>(ahead[i]), input.stream) == EOF)
      return 0;
  return 1;
}

std::uint64_t first_fill_reference(conversion& c, file_rec& input) {
  return first_fill_with(c, [&] {
    return fill_file_buff(input.stream, ftype_binary, file_buff_size, c.file,
                          c.end_of_text, c.comment_count, c.fill);
  });
}

std::uint64_t first_fill(conversion& c, file_rec& input) {
  if (!c.use_fast) return first_fill_reference(c, input);
  return first_fill_with(c, [&] {
    return fast_first_fill(c.fast, input.stream, c.end_of_text,
                           c.comment_count, c.fill.scan);
  });
}

int convert_file_reference(conversion& c, file_rec& input, file_rec& output) {
  for (;;) {
    if (c.counts.out_lines % 50 == 0) progress_line(c.counts, true);
    if (c.line.length < c.line.window) {
      refill_line_buff(input.stream, ftype_binary, c.file, file_buff_size,
                       c.line.window - c.line.length, c.line,
                       &console_reading_notice, c.end_of_text,
                       c.comment_count, c.fill);
      c.counts.char_count += c.comment_count;
    }
    // A read error ends the input as its end does but never sets the
    // end-of-file indicator, so the loop would not end on its own.
    if (std::ferror(input.stream)) return read_failed(input, output);
    if (!emit_record(c.line, output, c.counts, c.end_of_text,
                     lookahead{&c.file, input.stream, &c.fill}, c.error))
      return stop_or_carry(c, input, output);
    if (std::ferror(input.stream)) return read_failed(input, output);
    if (c.end_of_text && fill_input_ended(input.stream, c.fill)) break;
  }
  return finish_file(c, input, output);
}

int convert_file(conversion& c, file_rec& input, file_rec& output) {
  if (!c.use_fast) return convert_file_reference(c, input, output);
  // The reference path's loop, a batch of records at a time: a batch ends
  // where that loop would show a progress row or make a fill.
  fast_conversion& f = c.fast;
  for (;;) {
    if (c.counts.out_lines % 50 == 0) progress_line(c.counts, true);
    fast_top_up(f, input.stream, &console_reading_notice, c.end_of_text,
                c.comment_count, c.fill.scan);
    c.counts.char_count += c.comment_count;
    if (f.in.failed) break;
    if (!fast_emit_records(f, output, c.counts, c.end_of_text, c.fill.scan, c.error))
      return stop_or_carry(c, input, output);
    if (f.in.failed) break;
    if (c.end_of_text && input_used_up(f.in)) break;
  }
  if (!fast_write_output(f, output, c.error)) return stop_conversion(c.error, input, output);
  if (f.in.failed) return read_failed(input, output);
  return finish_file(c, input, output);
}
