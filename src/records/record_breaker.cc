#include "records/record_breaker.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "files/output_file.h"
#include "platform/console_out.h"
#include "support/box_text.h"
#include "support/visible_text.h"

namespace {

// Consumes the LF that follows a CR standing last in the line buffer, if
// there is one. It looks at the file cursor while the file buffer holds a
// character, else reads one ahead from the input and puts back what is not
// an LF. It makes no fill. A comment that begins there is read to its line
// end and counted, as the next fill would drop it: the LF that ends it
// follows the CR in the text.
bool take_following_lf(lookahead next, std::int64_t& char_count) {
  if (next.buff && next.buff->cursor < next.buff->length) {
    if (next.buff->data[next.buff->cursor] != '\n') return false;
    ++next.buff->cursor;
    return true;
  }
  if (!next.in) return false;
  int c = std::getc(next.in);
  if (c == '%' && next.parens && next.parens->depth == 0) {
    ++char_count;
    while ((c = std::getc(next.in)) != EOF && c != '\r' && c != '\n')
      ++char_count;
  }
  if (c == '\n') return true;
  if (c != EOF) std::ungetc(c, next.in);
  return false;
}

}  // namespace

void break_error(const char* record, std::int64_t in_lines, file_rec& output) {
  std::FILE* console = console_out();
  std::fprintf(console,
               "\a\n\nError!\nUnable to break input line number %" PRId64
               " into pieces less than %i bytes!\nOffending piece of text "
               "is\n",
               in_lines, static_cast<int>(record_width));
  {
    // Gone before the exit, which need not unwind this frame.
    const std::string shown = visible_text(std::string_view(record, record_width));
    std::fwrite(shown.data(), 1, shown.size(), console);
  }
  std::fputs("\nCheck last line of output file for context.", console);
  // The offending text ends the output, with a bare LF, for context.
  std::fwrite(record, 1, record_width, output.stream);
  std::fputc('\n', output.stream);
  // That output stands, as far as it goes.
  commit_output(output);
  std::exit(1);
}

void emit_record(line_buff& line, file_rec& output, run_counters& counts,
                 int& end_of_text, lookahead next) {
  char record[record_width];
  std::size_t len = 0;
  std::size_t pos = 0;  // next character of line to take
  end_of_text = 0;
  while (len < record_width) {
    if (pos == line.length) {
      // The end of the buffered text ends the record and counts as a line.
      ++counts.in_lines;
      end_of_text = 1;
      break;
    }
    char c = line.text[pos++];
    ++counts.char_count;
    if (c == '\r') {
      bool lf = pos < line.length ? line.text[pos] == '\n'
                                  : take_following_lf(next, counts.char_count);
      if (lf) {
        if (pos < line.length) ++pos;
        ++counts.char_count;
        ++counts.in_lines;
        break;
      }
      record[len++] = ' ';  // a lone CR
    } else if (c == '\t') {
      record[len++] = ' ';
    } else {
      record[len++] = c;
    }
  }

  std::size_t keep = len;
  if (len == record_width) {
    // Cut after the last non-blank (at position 2 or later) that a blank
    // follows; positions count from 1.
    std::size_t p = record_width;
    while (p > 1 && record[p - 1] != ' ') --p;
    while (p > 1 && record[p - 1] == ' ') --p;
    counts.char_count -= static_cast<std::int64_t>(record_width - p);
    if (p == 1) break_error(record, counts.in_lines, output);
    keep = p;
  }

  if (std::fwrite(record, 1, keep, output.stream) != keep ||
      std::fputc('\r', output.stream) == EOF ||
      std::fputc('\n', output.stream) == EOF)
    write_failed(output);
  ++counts.out_lines;

  // The pushed-back characters, then the text after the last one taken.
  // Each character taken gives at most one record character, so the pushed
  // ones fit in front of the rest.
  std::size_t pushed = len - keep;
  std::size_t rest = line.length - pos;
  std::memmove(line.text + pushed, line.text + pos, rest);
  std::memcpy(line.text, record + keep, pushed);
  line.length = pushed + rest;
  line.text[line.length] = '\0';
}

void write_failed(const file_rec& output) {
  std::FILE* console = console_out();
  std::fputs(closing_line().c_str(), console);
  std::fprintf(console, "\a\nError writing to %s!  Disk full?\n",
               visible_text(output.name).c_str());
  std::exit(1);
}
