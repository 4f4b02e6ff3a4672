#include "records/record_breaker.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console_out.h"
#include "records/ps_scanner.h"
#include "support/box_text.h"

namespace {

// A record being assembled: up to 80 characters (81 when a tab inside a
// string became \t at the end) with their classes.
struct record_text {
  char ch[record_width + 2];
  unsigned char cls[record_width + 2];
  std::size_t len = 0;
  void append(char c, unsigned char k) {
    ch[len] = c;
    cls[len++] = k;
  }
};

// Consumes the LF that follows a CR standing last in the line buffer, if
// there is one: the character at the file cursor, or, when the file buffer
// is used up, the next character a fill would store (read into it).
bool take_following_lf(lookahead next, std::int64_t& char_count) {
  file_buff* buff = next.buff;
  if (!buff) return false;
  if (buff->cursor >= buff->length) {
    if (!next.in || !next.fill) return false;
    std::int64_t dropped = 0;
    int stored = fill_next_character(next.in, *buff, *next.fill, dropped);
    char_count += dropped;
    if (!stored) return false;
  }
  if (buff->data[buff->cursor] != '\n') return false;
  ++buff->cursor;
  return true;
}

enum cut_kind { cut_none, cut_plain, cut_string, cut_comment, cut_dsc };

// Whether the record may be cut after its first p characters (1 to 79),
// and what the cut adds. The class of the character after the cut decides.
int cut_at(const record_text& r, std::size_t p) {
  unsigned char k = r.cls[p];
  if (k & psc_glued) return cut_none;
  switch (psc_kind_of(k)) {
    case psc_string:
      return p < record_width - 1 ? cut_string : cut_none;  // room for '\'
    case psc_comment:
      return p > 1 ? cut_comment : cut_none;  // past the "%" it is given
    case psc_dsc:
      return p > 3 ? cut_dsc : cut_none;  // past "%%+"
    default:
      return cut_plain;
  }
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

bool hex_run_record(const record_text& r) {
  for (std::size_t i = 0; i < record_width; ++i)
    if (!is_hex_digit(r.ch[i]) || r.cls[i] != psc_code) return false;
  return true;
}

// Outside the blank cut: a place where a line end changes nothing.
bool harmless_cut(const record_text& r, std::size_t p) {
  switch (psc_kind_of(r.cls[p])) {
    case psc_code: {
      char before = r.ch[p - 1], after = r.ch[p];
      return std::memchr("/([{<", after, 5) || std::memchr(")]}>", before, 4) ||
             (before == ' ' && after == ' ');
    }
    default:
      return true;  // in hex, ASCII85, string or comment text
  }
}

struct cut_choice {
  std::size_t keep = 0;
  int kind = cut_none;
  int hex_run = 0;
};

cut_choice choose_cut(const record_text& r, int front_line_start) {
  cut_choice c;
  for (std::size_t p = record_width - 1; p >= 2; --p) {
    if (r.ch[p - 1] == ' ' || r.ch[p] != ' ') continue;
    if ((c.kind = cut_at(r, p)) != cut_none) {
      c.keep = p;
      return c;
    }
  }
  if (front_line_start && hex_run_record(r)) {
    c.keep = record_width - 1;
    c.kind = cut_plain;
    c.hex_run = 1;
    return c;
  }
  for (std::size_t p = record_width - 1; p >= 1; --p) {
    if ((c.kind = cut_at(r, p)) != cut_none && harmless_cut(r, p)) {
      c.keep = p;
      return c;
    }
  }
  c.kind = cut_none;
  return c;
}

}  // namespace

void break_error(const char* record, std::int64_t in_lines, file_rec& output) {
  char head[160];
  std::snprintf(head, sizeof head,
                "\a\n\nError!\nUnable to break input line number %" PRId64
                " into pieces less than %i bytes!\nOffending piece of text "
                "is\n",
                in_lines, static_cast<int>(record_width));
  // The whole message in one write to the console.
  std::string message = head;
  message.append(record, record_width);
  message += "\nCheck last line of output file for context.";
  std::fwrite(message.data(), 1, message.size(), console_out());
  // The offending text ends the output, with a bare LF, for context.
  std::fwrite(record, 1, record_width, output.stream);
  std::fputc('\n', output.stream);
  std::fclose(output.stream);
  std::exit(1);
}

void emit_record(line_buff& line, file_rec& output, run_counters& counts,
                 int& end_of_text, lookahead next) {
  record_text r;
  std::size_t pos = 0;  // next character of line to take
  int line_end = 0;
  end_of_text = 0;
  while (r.len < record_width) {
    if (pos == line.length) {
      // The end of the buffered text ends the record and counts as a line.
      ++counts.in_lines;
      end_of_text = 1;
      break;
    }
    char c = line.text[pos];
    unsigned char k = line.cls ? line.cls[pos] : static_cast<unsigned char>(psc_code);
    ++pos;
    if (!(k & psc_added)) ++counts.char_count;
    int kind = psc_kind_of(k);
    if (c == '\r') {
      bool lf = pos < line.length ? line.text[pos] == '\n'
                                  : take_following_lf(next, counts.char_count);
      if (lf) {
        if (pos < line.length) ++pos;
        ++counts.char_count;
        ++counts.in_lines;
        line_end = 1;
        break;
      }
      if (kind == psc_string || kind == psc_comment || kind == psc_dsc) {
        // A newline in a string, the end of a comment: a line end here too.
        ++counts.in_lines;
        line_end = 1;
        break;
      }
      r.append(' ', k);  // a lone CR
    } else if (c == '\n') {
      ++counts.in_lines;
      line_end = 1;
      break;
    } else if (c == '\t' && kind == psc_string) {
      // After an escape's backslash the 't' alone completes the escape.
      if (!(k & psc_glued)) r.append('\\', k);
      r.append('t', (k & psc_glued) ? k
                                   : static_cast<unsigned char>(
                                         k | psc_glued | psc_added));
    } else if (c == '\t') {
      r.append(' ', k);
    } else {
      r.append(c, k);
    }
  }

  std::size_t keep = r.len;
  cut_choice cut;
  if (r.len >= record_width) {
    cut = choose_cut(r, line.front_line_start);
    if (cut.kind == cut_none) break_error(r.ch, counts.in_lines, output);
    keep = cut.keep;
    for (std::size_t i = keep; i < r.len; ++i)
      if (!(r.cls[i] & psc_added)) --counts.char_count;
  }

  char out[record_width + 3];
  std::memcpy(out, r.ch, keep);
  std::size_t out_len = keep;
  if (cut.kind == cut_string) out[out_len++] = '\\';
  out[out_len++] = '\r';
  out[out_len++] = '\n';
  if (std::fwrite(out, 1, out_len, output.stream) != out_len)
    write_failed(output);
  ++counts.out_lines;

  // The pushed-back characters (after the continuation of a comment), then
  // the text after the last one taken.
  const char* prefix = cut.kind == cut_dsc ? "%%+" : cut.kind == cut_comment ? "%" : "";
  unsigned char prefix_cls = cut.kind == cut_dsc ? psc_dsc : psc_comment;
  std::size_t prefix_len = std::strlen(prefix);
  std::size_t pushed = prefix_len + (r.len - keep);
  std::size_t rest = line.length - pos;
  std::memmove(line.text + pushed, line.text + pos, rest);
  std::memcpy(line.text, prefix, prefix_len);
  std::memcpy(line.text + prefix_len, r.ch + keep, r.len - keep);
  if (line.cls) {
    std::memmove(line.cls + pushed, line.cls + pos, rest);
    std::memset(line.cls, prefix_cls | psc_added, prefix_len);
    std::memcpy(line.cls + prefix_len, r.cls + keep, r.len - keep);
  }
  line.length = pushed + rest;
  line.text[line.length] = '\0';
  line.front_line_start = line_end || cut.hex_run;
}

void write_failed(const file_rec& output) {
  std::FILE* console = console_out();
  std::fputs(closing_line().c_str(), console);
  std::fprintf(console, "\a\nError writing to %s!  Disk full?\n",
               output.name.c_str());
  std::exit(1);
}
