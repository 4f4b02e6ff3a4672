#include "run/convert_file.h"

#include <cstdio>

#include "platform/console_out.h"
#include "records/file_buffer.h"
#include "records/record_breaker.h"
#include "run/display.h"
#include "support/bell_message.h"
#include "support/box_text.h"

namespace {

int read_failed(file_rec& input, file_rec& output) {
  std::FILE* console = console_out();
  std::fputs(closing_line().c_str(), console);
  bell_message(1, console, "\nError reading from " + input.name + "!\n");
  std::fclose(input.stream);
  input.stream = nullptr;
  if (std::fclose(output.stream) != 0) {
    output.stream = nullptr;
    write_failed(output);
  }
  output.stream = nullptr;
  return 0;
}

}  // namespace

void start_file(conversion& c) {
  c.file.length = 0;
  c.file.cursor = 0;
  c.file.data[0] = '\0';
  c.line.length = 0;
  c.line.text[0] = '\0';
  c.parens = paren_state{};
  c.end_of_text = 0;
}

std::uint64_t first_fill(conversion& c, file_rec& input) {
  std::FILE* console = console_out();
  std::fputs("\r% % % % % reading input file % % % % %"
             "                   \r", console);
  std::uint64_t taken =
      fill_file_buff(input.stream, ftype_binary, file_buff_size, c.file,
                     c.end_of_text, c.comment_count, c.parens);
  std::fputs("\r                                       ", console);
  c.counts.char_count += c.comment_count;
  return taken;
}

int convert_file(conversion& c, file_rec& input, file_rec& output) {
  for (;;) {
    if (c.counts.out_lines % 50 == 0) progress_line(c.counts, true);
    if (c.line.length < record_width) {
      refill_line_buff(input.stream, ftype_binary, c.file, file_buff_size,
                       record_width - c.line.length, c.line, 1, c.end_of_text,
                       c.comment_count, c.parens);
      c.counts.char_count += c.comment_count;
    }
    // A read error ends the input as its end does but never sets the
    // end-of-file indicator, so the loop would not end on its own.
    if (std::ferror(input.stream)) return read_failed(input, output);
    emit_record(c.line, output, c.counts, c.end_of_text,
                lookahead{&c.file, input.stream, &c.parens});
    if (std::ferror(input.stream)) return read_failed(input, output);
    if (c.end_of_text && std::feof(input.stream)) break;
  }
  // The output is buffered: a full disk may only show now.
  if (std::fflush(output.stream) != 0) write_failed(output);
  progress_line(c.counts, false);
  std::fputs(closing_line().c_str(), console_out());
  std::fclose(input.stream);
  input.stream = nullptr;
  int closed = std::fclose(output.stream);
  output.stream = nullptr;
  if (closed != 0) write_failed(output);
  return 1;
}
