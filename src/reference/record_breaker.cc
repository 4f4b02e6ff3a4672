#include "reference/record_breaker.h"

#include <cerrno>
#include <cstring>

#include "scan/ps_scanner.h"
#include "cut/record_cut.h"

namespace {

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

// The input to come, for the cut's look past the stored text.
std::size_t read_ahead(void* context, std::size_t n, const unsigned char** bytes) {
  auto* next = static_cast<lookahead*>(context);
  return peek_input(next->in, *next->fill, n, bytes);
}

}  // namespace

int emit_record(line_buff& line, file_rec& output, run_counters& counts,
                int& end_of_text, lookahead next, conversion_error& error) {
  record_text r;
  r.window = line.window;
  std::size_t pos = 0;  // next character of line to take
  int line_end = 0;
  end_of_text = 0;
  take_record_text(r, line.text, line.cls, pos, line.length, counts, line_end,
                   end_of_text,
                   [&] { return take_following_lf(next, counts.char_count); });

  std::size_t keep = r.len;
  cut_choice cut;
  if (r.len >= r.window) {
    text_after after;
    after.text[0] = line.text + pos;
    after.cls[0] = line.cls ? line.cls + pos : nullptr;
    after.len[0] = line.length - pos;
    if (next.buff) {
      after.text[1] = next.buff->data + next.buff->cursor;
      after.cls[1] = next.buff->cls ? next.buff->cls + next.buff->cursor : nullptr;
      after.len[1] = next.buff->length - next.buff->cursor;
    }
    if (next.in && next.fill) {
      after.input = read_ahead;
      after.context = &next;
    }
    cut = choose_cut(r, line.front_line_start, after);
    if (cut.kind == cut_none) return break_found(error, r.ch, r.window, counts.in_lines);
    keep = cut.keep;
    for (std::size_t i = keep; i < r.len; ++i)
      if (!(r.cls[i] & psc_added)) --counts.char_count;
  }

  char out[max_window + 3];
  std::memcpy(out, r.ch, keep);
  std::size_t out_len = keep;
  if (cut.kind == cut_string) out[out_len++] = '\\';
  out[out_len++] = '\r';
  out[out_len++] = '\n';
  if (std::fwrite(out, 1, out_len, output.stream) != out_len)
    return write_failure(error, errno);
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
  return 1;
}
