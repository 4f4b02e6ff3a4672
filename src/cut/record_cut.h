// Where a record of a window's characters is cut: chosen from the
// scanner's classes of its characters, shared by the reference and the
// fast path.
#pragma once

#include <cstddef>

#include "common/buffers.h"
#include "support/checks.h"
#include "scan/ps_scanner.h"

// A record being assembled: up to window characters (one more when a tab
// inside a string became \t at the end) with their classes.
struct record_text {
  char ch[max_window + 2];
  unsigned char cls[max_window + 2];
  std::size_t len = 0;
  std::size_t window = default_window;
  void append(char c, unsigned char k) {
    ch[len] = c;
    cls[len++] = k;
  }
};

// Takes characters of the stored text t (classes cl, null for program text)
// from pos up to end into r until the record is full, a line ends or the
// text ends, counting them in counts as a record counts them. A CR that is
// the last character of the text asks lf_after_text() whether an LF follows
// it (which consumes and counts that LF). Sets line_end or end_of_text.
template <class LfAfterText>
void take_record_text(record_text& r, const char* t, const unsigned char* cl,
                      std::size_t& pos, std::size_t end, run_counters& counts,
                      int& line_end, int& end_of_text, LfAfterText lf_after_text) {
  // The record's arrays hold max_window characters and a tab's two.
  if (RUVEK_NEVER(r.window > max_window)) r.window = max_window;
  while (r.len < r.window) {
    if (pos == end) {
      // The end of the buffered text ends the record and counts as a line.
      ++counts.in_lines;
      end_of_text = 1;
      return;
    }
    const char c = t[pos];
    const unsigned char k = cl ? cl[pos] : static_cast<unsigned char>(psc_code);
    ++pos;
    if (!(k & psc_added)) ++counts.char_count;
    const int kind = psc_kind_of(k);
    if (c == '\r') {
      const bool lf = pos < end ? t[pos] == '\n' : lf_after_text();
      if (lf) {
        if (pos < end) ++pos;
        ++counts.char_count;
        ++counts.in_lines;
        line_end = 1;
        return;
      }
      if (kind == psc_string || kind == psc_comment || kind == psc_dsc) {
        // A newline in a string, the end of a comment: a line end here too.
        ++counts.in_lines;
        line_end = 1;
        return;
      }
      r.append(' ', k);  // a lone CR
    } else if (c == '\n') {
      ++counts.in_lines;
      line_end = 1;
      return;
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
}

// What follows the record's last character: the stored text, in up to two
// pieces (the rest of the line buffer, then the file buffer at its cursor;
// a null cls means program text), then the input still to come, read ahead
// on demand through input (null: none). input(context, n, &bytes) gives up
// to n bytes (fewer only at the end of the input). Only a run of hex digits
// looks at this, and never more than hex_run_look characters of it.
struct text_after {
  const char* text[2] = {nullptr, nullptr};
  const unsigned char* cls[2] = {nullptr, nullptr};
  std::size_t len[2] = {0, 0};
  std::size_t (*input)(void* context, std::size_t n,
                       const unsigned char** bytes) = nullptr;
  void* context = nullptr;
};

inline constexpr std::size_t hex_run_look = 100;

// What a cut adds: cut_bare nothing (a cut in program text or a hex run);
// cut_string a backslash before the record's CR LF; cut_comment and
// cut_dsc the text "%" or "%%+" before the pushed-back rest.
enum cut_kind { cut_none, cut_bare, cut_string, cut_comment, cut_dsc };

struct cut_choice {
  std::size_t keep = 0;       // characters the record keeps, 1 to window - 1
  cut_kind kind = cut_none;   // cut_none: the text cannot be broken
  bool hex_run = false;       // the cut falls inside a run of hex digits
};

// Chooses the cut of a record of r.window (or one more) characters. front_line_start:
// the record begins a line, or goes on with a run of hex digits that the
// last record was cut inside.
//
// The first choice is after the last non-blank (position 2 or later) that
// a blank follows. Else the last place where a line end changes nothing:
// inside a run of r.window or more hex digits standing between white space (one
// that begins the record with front_line_start, or follows a blank in it;
// its end is looked for up to hex_run_look characters on, where a '%'
// counts as white space: a comment ends at a line end; and so does a '>',
// the end of an ASCIIHexDecode filter's data),
// inside a hex or ASCII85 text, inside a string literal or a kept comment,
// before / ( < [ { or after ) > ] } in program text, between two blanks.
// No cut falls before a glued character; one before a string character
// keeps at most window - 2 (the backslash makes window - 1), one before a comment character
// more than the "%" or "%%+" that the next record begins with.
// A record outside its limits (r.window from 2 to max_window, r.len
// r.window or one more) cannot be cut: a check in debug builds.
cut_choice choose_cut(const record_text& r, bool front_line_start,
                      const text_after& after);
