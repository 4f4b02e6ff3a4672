#include "scan/ps_scanner.h"

#include <cassert>
#include <cstring>
#include <string_view>

#include "scan/ps_rules.h"

// Room enough in ps_scan::name for every name compared.
static_assert(ps_a85_filter_name.size() <= sizeof ps_scan{}.name);
static_assert(ps_length_name.size() <= sizeof ps_scan{}.name);
static_assert(ps_stream_token.size() <= sizeof ps_scan{}.name);
static_assert(ps_exec_words.size() < sizeof ps_scan{}.exec_words);

namespace {


bool is_octal(unsigned char c) { return c >= '0' && c <= '7'; }

bool is_a85(unsigned char c) { return (c >= '!' && c <= 'u') || c == 'z'; }

void check_binary(ps_scan& s, unsigned char c) {
  if (ps_rule(s.mode, c) & psr_binary) s.found_binary = 1;
}

// An LF ends a line: the next one is judged while ASCII85 data may begin,
// or for a mark once one is found.
void line_end(ps_scan& s) {
  if (s.watch_lines > 0 || s.data_run)
    s.judge = 1;
  else if (s.mark_count > 0)
    s.judge = ps_judge_marks;
  if (s.watch_lines > 0 && --s.watch_lines == 0) {
    s.watch_dsc = 0;
    if (s.watch_unused) {
      s.found_far_data = 1;
      s.watch_unused = 0;
    }
  }
}

// A CR may end a line too, when no LF follows: the line after it is judged
// then (ps_judge_line passes over a CR LF).
void cr_end(ps_scan& s) {
  if (s.watch_lines > 0 || s.data_run) s.judge = 2;
}

// The words after the name ASCII85Decode up to the line end: a line ended
// by "filter cvx exec" opens a data block. A CR or an LF ends the line; any
// byte but a letter or white space stops the following.
void follow_exec(ps_scan& s, unsigned char c) {
  if (c == '\r' || c == '\n') {
    std::string_view words(s.exec_words, s.exec_len);
    if (words.ends_with(' ')) words.remove_suffix(1);
    if (words == ps_exec_words) s.data_block = 1;
    s.exec_len = ps_no_exec;
  } else if (c == ' ' || c == '\t' || c == '\f') {
    if (s.exec_len > 0 && s.exec_words[s.exec_len - 1] != ' ' &&
        s.exec_len < sizeof s.exec_words)
      s.exec_words[s.exec_len++] = ' ';
  } else if (c >= 'a' && c <= 'z' && s.exec_len < sizeof s.exec_words) {
    s.exec_words[s.exec_len++] = static_cast<char>(c);
  } else {
    s.exec_len = ps_no_exec;
  }
}

bool name_is(const ps_scan& s, std::string_view word) {
  return s.name_len == word.size() && std::memcmp(s.name, word.data(), word.size()) == 0;
}

void end_name(ps_scan& s) {
  if (s.name_exec) {
    if (name_is(s, ps_stream_token) && s.length_seen) s.found_stream = 1;
  } else if (name_is(s, ps_a85_filter_name)) {
    s.watch_lines = ps_a85_watch_lines;
    s.watch_unused = 1;
    s.watch_dsc = 0;
    s.exec_len = 0;
  } else if (name_is(s, ps_length_name)) {
    s.length_seen = 1;
  }
  s.mode = psm_code;
}

// A byte of program text while a header is kept: a line that begins with
// '%' goes on with it, anything else but the line end of a kept comment
// ends it. A first line never judged keeps nothing.
void header_byte(ps_scan& s, unsigned char c, bool at_line_start) {
  if (s.header == ps_head_unjudged) {
    s.header = ps_head_none;
  } else if (!at_line_start) {
    if (c != '\r' && c != '\n') s.header = ps_head_none;
  } else if (c != '%' || s.header == ps_head_closing) {
    s.header = ps_head_none;
  } else if (s.header == ps_head_last) {
    s.header = ps_head_closing;
  }
}

// A string that may be a mark: its bytes up to its ')'.
void read_mark(ps_scan& s, unsigned char c) {
  const bool first = s.mark_len == 0, second = s.mark_len == 1;
  if (c == ')' && s.depth == 1) {
    if (s.mark_len >= ps_mark_min) {
      bool known = false;
      for (std::size_t i = 0; i < s.mark_count; ++i)
        known |= s.mark_lens[i] == s.mark_len &&
                 std::memcmp(s.marks[i], s.mark, s.mark_len) == 0;
      // A string is read as a mark only while there is room for one more.
      assert(s.mark_count < ps_max_marks);
      if (!known && s.mark_count < ps_max_marks) {
        std::memcpy(s.marks[s.mark_count], s.mark, s.mark_len);
        s.mark_lens[s.mark_count++] = s.mark_len;
      }
    }
    s.mark_len = ps_no_mark;
    return;
  }
  if ((first && c != '%') || (second && (c == '%' || c == '!')) || c <= ' ' || c >= 0x7F ||
      c == '\\' || c == '(' || c == ')' || s.mark_len == ps_mark_max) {
    s.mark_len = ps_no_mark;
    return;
  }
  s.mark[s.mark_len++] = static_cast<char>(c);
}

// A comment that begins "%%BeginData" opens a watch for ASCII85 data too:
// the DSC comment that stands before data in the file (ImageMagick names the
// filter in its prolog, far from its data).
void match_begin_data(ps_scan& s, unsigned char c) {
  if (s.comment_match == 0) return;
  if (c != static_cast<unsigned char>(ps_begin_data[s.comment_match])) {
    s.comment_match = 0;
    return;
  }
  if (++s.comment_match == ps_begin_data.size()) {
    s.watch_lines = ps_a85_watch_lines;
    s.watch_unused = 0;
    s.watch_dsc = 1;
    s.comment_match = 0;
  }
}

// A kept comment of an EPS header that begins "%%EndComments" is its last.
void match_end_comments(ps_scan& s, unsigned char c) {
  if (s.header_match == 0) return;
  if (c != static_cast<unsigned char>(ps_end_comments[s.header_match])) {
    s.header_match = 0;
    return;
  }
  if (++s.header_match == ps_end_comments.size()) {
    s.header = ps_head_closing;
    s.header_match = 0;
  }
}

// Whether the line at ahead begins with one of the marks.
bool begins_with_mark(const ps_scan& s, const unsigned char* ahead, std::size_t n) {
  for (std::size_t i = 0; i < s.mark_count; ++i)
    if (n >= s.mark_lens[i] && std::memcmp(ahead, s.marks[i], s.mark_lens[i]) == 0)
      return true;
  return false;
}

// The file's first line: a header when it begins "%!", an EPS header when
// it names "EPSF-" too (within the look).
void judge_first_line(ps_scan& s, const unsigned char* ahead, std::size_t n) {
  const std::string_view look(reinterpret_cast<const char*>(ahead), n);
  if (!look.starts_with(ps_header_start)) {
    s.header = ps_head_none;
    return;
  }
  const std::string_view line = look.substr(0, look.find_first_of("\r\n"));
  s.header = line.find(ps_eps_name) != line.npos ? ps_head_eps : ps_head_last;
}

// What a byte before its action answers: nothing yet, the action follows.
constexpr int take_action = -100;
// What an action answers when the byte is taken again in the new mode.
constexpr int take_again = -101;

// What ps_step knew of the line before the byte.
struct step_context {
  bool at_line_start;  // the byte begins a line
  bool keep_line;      // the comment that begins this line is kept
};

// The byte after ">>": the token it begins is read in psm_name (blanks,
// tabs and line ends wait for it); a delimiter ends the wait.
int after_dict_close(ps_scan& s, unsigned char c) {
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return take_action;
  s.after_dict_end = 0;
  if (ps_ends_name(c)) return take_action;
  s.mode = psm_name;
  s.name_exec = 1;
  s.name_len = 0;
  s.name[s.name_len++] = static_cast<char>(c);
  return psc_code;
}

// The "~>" that ends ASCII85 text: the '>' is glued to its '~'. In a data
// line the data and its watch end too; in a DSC data block another part may
// follow, each ended so (a filter a scan line): the next line is judged for
// one.
int a85_closed(ps_scan& s) {
  if (s.mode == psm_data) {
    s.data_parts = s.watch_dsc;
    s.data_run = s.data_parts;
    s.data_block = 0;
    s.watch_lines = 0;
  }
  s.mode = psm_code;
  return psc_a85 | psc_glued;
}

// An escape in a string: the byte after the backslash, and up to two more
// octal digits of \ddd, are glued to it.
int string_escape(ps_scan& s, unsigned char c) {
  if (s.escape == 1) {
    s.escape = is_octal(c) ? 2 : 0;
    return psc_string | psc_glued;
  }
  if (is_octal(c)) {
    s.escape = s.escape == 3 ? 0 : s.escape + 1;
    return psc_string | psc_glued;
  }
  s.escape = 0;
  return take_action;
}

// The rules that hold for every byte of a mode while a state lasts, before
// the byte's action: an answer, or take_action.
int before_action(ps_scan& s, unsigned char c, const step_context& x) {
  switch (s.mode) {
    case psm_code:
      // Also the byte that ends a kept comment, a form feed among them.
      if (s.header != ps_head_none) header_byte(s, c, x.at_line_start);
      if (s.exec_len != ps_no_exec) follow_exec(s, c);
      return s.after_dict_end ? after_dict_close(s, c) : take_action;
    case psm_string:
      if (s.mark_len != ps_no_mark) read_mark(s, c);
      return s.escape ? string_escape(s, c) : take_action;
    case psm_a85:
    case psm_data:
      if (!s.tilde) return take_action;
      s.tilde = 0;
      return c == '>' ? a85_closed(s) : take_action;
    case psm_drop:
      match_begin_data(s, c);
      return take_action;
    case psm_keep:
      match_begin_data(s, c);
      match_end_comments(s, c);
      if (s.comment_start) {
        s.comment_start = 0;
        if (c == '%') s.comment_class = psc_dsc;
      }
      return take_action;
    default:
      return take_action;
  }
}

// The class a quiet byte of the mode is stored with (ps_dropped in a
// dropped comment).
int quiet_class(const ps_scan& s) {
  switch (s.mode) {
    case psm_string: return psc_string;
    case psm_hex: return psc_hex;
    case psm_a85:
    case psm_data: return psc_a85;
    case psm_drop: return ps_dropped;
    case psm_keep: return s.comment_class;
    default: return psc_code;
  }
}

// A '%' in code: the comment is kept when it begins a line that keeps it.
int comment_begins(ps_scan& s, const step_context& x) {
  s.comment_match = 1;
  if ((s.keep_comments || s.header != ps_head_none || x.keep_line) && x.at_line_start) {
    s.header_match = s.header == ps_head_eps;
    s.mode = psm_keep;
    s.comment_class = psc_comment;
    s.comment_start = 1;
    return psc_comment;
  }
  s.mode = psm_drop;
  return ps_dropped;
}

int string_begins(ps_scan& s) {
  s.mode = psm_string;
  s.depth = 1;
  s.escape = 0;
  if (!s.keep_comments && s.mark_count < ps_max_marks) s.mark_len = 0;
  return psc_code;
}

int name_begins(ps_scan& s) {
  s.mode = psm_name;
  s.name_exec = 0;
  s.name_len = 0;
  return psc_code;
}

int name_byte(ps_scan& s, unsigned char c) {
  if (s.name_len < sizeof s.name) s.name[s.name_len] = static_cast<char>(c);
  if (s.name_len < 255) ++s.name_len;
  return psc_code;
}

// Sets the mode; the byte is taken again in it.
int again_in(ps_scan& s, std::uint8_t mode) {
  s.mode = mode;
  return take_again;
}

// A comment's end: its line end or form feed, taken again in code (a CR
// that ends a kept comment is stored with it).
int comment_ends(ps_scan& s, bool kept_cr) {
  s.mode = psm_code;
  s.comment_match = 0;
  if (!kept_cr) return take_again;
  cr_end(s);
  return s.comment_class;
}

// The byte's action from the table: its class, ps_dropped, or take_again.
int act(ps_scan& s, unsigned char c, ps_action a, const step_context& x) {
  switch (a) {
    case psa_quiet:
    case psa_newline: return quiet_class(s);
    case psa_line_end: line_end(s); return psc_code;
    case psa_cr: cr_end(s); return psc_code;
    case psa_comment: return comment_begins(s, x);
    case psa_string: return string_begins(s);
    case psa_lt: s.mode = psm_lt; return psc_code;
    case psa_gt: s.mode = psm_gt; return psc_code;
    case psa_name: return name_begins(s);
    case psa_nest: ++s.depth; return psc_string;
    case psa_unnest:
      if (--s.depth == 0) s.mode = psm_code;
      return psc_string;
    case psa_escape: s.escape = 1; return psc_string;
    case psa_hex_end: s.mode = psm_code; return psc_hex;
    case psa_tilde: s.tilde = 1; return psc_a85;
    case psa_data_end: s.mode = psm_code; line_end(s); return psc_a85;
    case psa_comment_end: return comment_ends(s, false);
    case psa_keep_cr: return comment_ends(s, true);
    case psa_dict_open: s.mode = psm_code; return psc_code | psc_glued;
    case psa_a85_open: s.mode = psm_a85; s.tilde = 0; return psc_a85 | psc_glued;
    case psa_hex_open: return again_in(s, psm_hex);
    case psa_dict_close: s.mode = psm_code; s.after_dict_end = 1; return psc_code | psc_glued;
    case psa_not_dict: return again_in(s, psm_code);
    case psa_name_byte: return name_byte(s, c);
    case psa_name_slash:
      if (!s.name_exec && s.name_len == 0) return psc_code | psc_glued;  // "//"
      end_name(s);
      return take_again;
    case psa_name_end: end_name(s); return take_again;
    default: assert(false); return quiet_class(s);
  }
}

}  // namespace

void ps_start_file(ps_scan& s) {
  int keep = s.keep_comments;
  s = ps_scan{};
  s.keep_comments = keep;
  if (!keep) {
    s.header = ps_head_unjudged;
    s.judge = 1;
  }
}

int ps_step(ps_scan& s, unsigned char c) {
  assert(s.mode < ps_mode_count);
  check_binary(s, c);
  const step_context x{s.line_start != 0, s.keep_line != 0};
  s.line_start = c == '\n';
  s.keep_line = 0;
  // A byte is taken again at most twice: after '<' in hex, after a name or
  // '>' in code, after a comment in code.
  for (int turn = 0;; ++turn) {
    assert(turn < 3);
    int k = before_action(s, c, x);
    if (k == take_action) k = act(s, c, ps_action_of(s.mode, c), x);
    if (k != take_again) return k;
  }
}


bool ps_is_data_part(const unsigned char* ahead, std::size_t n) {
  std::size_t i = 0;
  while (i < n && (ahead[i] == ' ' || ahead[i] == '\t')) ++i;
  const std::size_t first = i;
  if (first < n && ahead[first] == '%') return false;
  while (i < n && is_a85(ahead[i])) ++i;
  if (i == first) return false;
  if (i == n) return true;  // the look ends within the part
  return ahead[i] == '\n' || (ahead[i] == '\r' && i + 1 < n && ahead[i + 1] == '\n') ||
         (ahead[i] == '~' && i + 1 < n && ahead[i + 1] == '>');
}

bool ps_is_data_line(const unsigned char* ahead, std::size_t n) {
  // Blanks and tabs may stand before the data (cairo indents its lines).
  std::size_t first = 0;
  while (first < n && (ahead[first] == ' ' || ahead[first] == '\t')) ++first;
  for (std::size_t i = first; i < n; ++i) {
    unsigned char c = ahead[i];
    if (is_a85(c)) continue;
    if (c == '~') return i + 1 < n && ahead[i + 1] == '>';
    if (c == '\r' || c == '\n') return i > first;
    return false;
  }
  return n > first;
}

bool ps_is_block_line(const unsigned char* ahead, std::size_t n) {
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = ahead[i];
    if (is_a85(c)) {
      any = true;
    } else if (c == '~') {
      return i + 1 < n && ahead[i + 1] == '>';
    } else if (c == '\r' || c == '\n') {
      return any;
    } else if (c != ' ' && c != '\t') {
      return false;
    }
  }
  return any;
}

void ps_judge_line(ps_scan& s, const unsigned char* ahead, std::size_t n) {
  // After a CR the line begins only when no LF follows, and at the input's end
  // nothing begins.
  assert(n <= ps_line_lookahead);
  bool after_cr = s.judge == 2, marks_only = s.judge == ps_judge_marks;
  s.judge = 0;
  if (s.header == ps_head_unjudged) {
    judge_first_line(s, ahead, n);
    return;
  }
  if (after_cr && (n == 0 || ahead[0] == '\n')) return;
  if (s.mode != psm_code) return;
  if (s.mark_count > 0 && !after_cr) s.keep_line = begins_with_mark(s, ahead, n);
  if (marks_only) return;
  if (s.data_parts) {
    // The first line of a part: the lines after it are judged as those of
    // any data run.
    s.data_parts = 0;
    s.data_run = ps_is_data_part(ahead, n);
    if (!s.data_run) {
      s.watch_dsc = 0;
      return;
    }
    s.mode = psm_data;
    s.tilde = 0;
    return;
  }
  if (s.data_block && !ps_is_block_line(ahead, n)) s.data_block = 0;
  if (!s.data_block && !ps_is_data_line(ahead, n)) {
    s.data_run = 0;  // data lines follow one another
    s.watch_dsc = 0;
    return;
  }
  s.mode = psm_data;
  s.tilde = 0;
  s.data_run = 1;
  s.watch_unused = 0;
}
