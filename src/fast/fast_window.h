// The fill of one 64-byte window of program text, strings and dropped
// comments at once, from bit sets of the bytes that matter: where a
// window holds only what this handles, it costs a few dozen operations
// however many strings, escapes, comments and line ends it holds.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/byte_vectors.h"
#include "fast/fast_input.h"
#include "fast/fast_layout.h"
#include "scan/ps_rules.h"
#include "scan/ps_scanner.h"
#include "scan/rule_vectors.h"

#if RUVEK_BYTE_VECTORS
namespace fast_window {

inline constexpr std::size_t width = fast_layout::fill_window_width;

// What a window took: input bytes (0: declined, nothing changed), bytes
// stored, bytes dropped.
struct window_taken {
  std::size_t used = 0, stored = 0, dropped = 0;
};

// The bytes the window keeps a set of its own for.
inline constexpr std::string_view tracked_bytes = "\\()\n\r%";

// The rarer bytes that matter: every other byte that ends a quiet run in
// program text, a string or a dropped comment (ps_rules.h): tab, '/', '<',
// '>', 0x7F, 0x80..0xFF and every byte below 0x20 but CR, LF and Control-D.
constexpr bool is_odd(unsigned c) {
  return ((ps_rules[psm_code][c] | ps_rules[psm_string][c] | ps_rules[psm_drop][c]) &
          psr_stops_run) &&
         tracked_bytes.find(static_cast<char>(c)) == std::string_view::npos;
}
inline constexpr ps_byte_recipe odd_recipe = ps_recipe_of(is_odd);
static_assert(ps_recipe_agrees(odd_recipe, is_odd));
// Each tracked byte matters in one of the three modes.
static_assert([] {
  for (char c : tracked_bytes) {
    const unsigned u = static_cast<unsigned char>(c);
    if (!((ps_rules[psm_code][u] | ps_rules[psm_string][u] | ps_rules[psm_drop][u]) &
          psr_stops_run))
      return false;
  }
  return true;
}());

// Bit k of each set stands for byte k of the window.
struct window_bits {
  std::uint64_t backslash = 0, open = 0, close = 0, lf = 0, cr = 0, percent = 0;
  std::uint64_t odd = 0;  // is_odd; sorted by sort_odd when any is met
  std::uint64_t tab = 0, slash = 0, angle = 0;
  // The other odd bytes below 0x80: a binary byte or a form feed, which the
  // scanner takes one at a time.
  std::uint64_t control = 0;
  std::uint64_t high = 0;  // 0x80..0xFF: binary outside strings
};

// The window's sets, sizeof(V) bytes at a time (32 in code built for AVX2).
template <class V>
RUVEK_VECTOR_INLINE void find_bits(const char* w, window_bits& b) {
  using namespace byte_vectors;
  for (std::size_t j = 0; j < width; j += sizeof(V)) {
    const V v = load<V>(w + j);
    const auto bits = [&](const V& m) RUVEK_VECTOR_LAMBDA { return mask_bits(m) << j; };
    b.backslash |= bits(lanes_equal(v, '\\'));
    b.open |= bits(lanes_equal(v, '('));
    b.close |= bits(lanes_equal(v, ')'));
    b.lf |= bits(lanes_equal(v, '\n'));
    b.cr |= bits(lanes_equal(v, '\r'));
    b.percent |= bits(lanes_equal(v, '%'));
    b.odd |= bits(rule_vectors::lanes_in<V, odd_recipe>(v));
  }
}

// Sorts the odd bytes into their sets.
inline void sort_odd(const char* w, window_bits& b) {
  for (std::uint64_t m = b.odd; m; m &= m - 1) {
    const int k = std::countr_zero(m);
    const std::uint64_t bit = std::uint64_t{1} << k;
    const unsigned char c = static_cast<unsigned char>(w[k]);
    if (c == '\t') b.tab |= bit;
    else if (c == '/') b.slash |= bit;
    else if (c == '<' || c == '>') b.angle |= bit;
    else if (c >= 0x80) b.high |= bit;
    else b.control |= bit;
  }
}

// Whether an escape glues no byte at the bits given but printable ones
// that are no octal digit (which may begin \ddd).
inline bool glues_only_printable(const char* w, std::uint64_t glued) {
  for (std::uint64_t m = glued; m; m &= m - 1) {
    const unsigned char c = static_cast<unsigned char>(w[std::countr_zero(m)]);
    if (c < 0x20 || c == 0x7F || (c >= '0' && c <= '7')) return false;
  }
  return true;
}

// Bit k set when an odd number of the bits up to k are set.
inline std::uint64_t prefix_xor(std::uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

// The bytes that a backslash escapes, given the backslashes: in each run
// of them every second one, and the byte after an odd run. carry_in: byte 0
// is escaped by the window before; carry_out: the first byte of the next
// window is.
inline std::uint64_t escaped_bits(std::uint64_t backslash, bool carry_in,
                                  bool& carry_out) {
  constexpr std::uint64_t even = 0x5555555555555555u;
  const std::uint64_t b = carry_in ? backslash & ~std::uint64_t{1} : backslash;
  const std::uint64_t starts = b & ~(b << 1);
  // Adding a run's first bit carries through the run to the byte after it.
  const std::uint64_t even_sum = b + (starts & even);
  const std::uint64_t odd_sum = b + (starts & ~even);
  const std::uint64_t even_runs = b & ~even_sum;  // the runs that begin at even bits
  const std::uint64_t odd_runs = b & ~even_runs;
  const std::uint64_t after_odd_run = ((even_sum & ~b) & ~even) | ((odd_sum & ~b) & even);
  const std::uint64_t escaped_backslashes = (even_runs & ~even) | (odd_runs & even);
  carry_out = std::countl_one(b) & 1;
  return after_odd_run | escaped_backslashes | std::uint64_t{carry_in};
}

// The bits from k on (none for k of 64).
inline std::uint64_t from_bit(std::size_t k) {
  return k < width ? ~std::uint64_t{0} << k : 0;
}

// The bits below k.
inline std::uint64_t below_bit(std::size_t k) { return ~from_bit(k); }

// Whether the comment at w[p, end) may be or become "%%BeginData", which
// opens a watch that the scanner keeps: up to its line end, or the
// window's end when the comment runs on.
inline bool may_begin_data(const char* w, std::size_t p, std::size_t end) {
  constexpr std::size_t n = ps_begin_data.size();
  const std::size_t have = end - p;
  const bool runs_on = end == width;
  if (have < n) return runs_on && std::memcmp(w + p, ps_begin_data.data(), have) == 0;
  return std::memcmp(w + p, ps_begin_data.data(), n) == 0;
}

// The name after the '/' at w[p]: its end (where white space or a
// delimiter stands, as the scanner ends it), or width when it runs on past
// the window.
inline std::size_t name_end(const char* w, std::size_t p) {
  for (std::size_t i = p + 1; i < width; ++i) {
    const unsigned char c = static_cast<unsigned char>(w[i]);
    if (ps_ends_name(c)) return i;
  }
  return width;
}

inline constexpr unsigned char bit_of_lane[32] = {
    1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128,
    1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};

// 0xFF in lane k where bit k of m is set, for the lanes of V.
template <class V>
RUVEK_VECTOR_INLINE V lanes_of_bits(std::uint64_t m) {
  using words8 = std::uint32_t __attribute__((vector_size(32)));
  using words4 = std::uint32_t __attribute__((vector_size(16)));
  // The mask's four bytes in every four lanes; lane k takes byte k / 8 of
  // them from its own half, as one byte shuffle can.
  const std::uint32_t low = static_cast<std::uint32_t>(m);
  V repeated;
  if constexpr (sizeof(V) == 32)
    repeated = (V)(words8{} + low);
  else
    repeated = (V)(words4{} + low);
  V spread;
  if constexpr (sizeof(V) == 32)
    spread = __builtin_shufflevector(repeated, repeated, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1,
                                     1, 1, 1, 1, 1, 18, 18, 18, 18, 18, 18, 18, 18, 19,
                                     19, 19, 19, 19, 19, 19, 19);
  else
    spread = __builtin_shufflevector(repeated, repeated, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1,
                                     1, 1, 1, 1, 1);
  const V bit = byte_vectors::load<V>(reinterpret_cast<const char*>(bit_of_lane));
  return (V)((spread & bit) == bit);
}

// The scanner's state while windows are taken: what the windows change.
struct window_state {
  std::uint8_t mode = psm_code;  // psm_code, psm_string (depth 1) or psm_drop
  bool escape = false;           // in a string, right after its backslash
  int last_stored = -1;
  bool line_start = false, length_seen = false, stored_added = false,
       stored_tab = false;
};

// The scanner's fill over the 64 bytes at w, stored at d with their classes
// at dc, as ps_step byte by byte would, while the window holds only program
// text without '<', '>', binary bytes or names the scanner watches for,
// strings that nest no parenthesis, escapes that glue one printable byte,
// and comments that are dropped (st's mode). Returns whether it did, with
// the bytes stored and dropped added to t; when not, nothing has changed.
// The stores run up to 63 bytes past the stored text and classes, the
// loads up to 127 bytes past w.
template <class V>
RUVEK_VECTOR_INLINE bool take_one_window(const char* __restrict w, char* __restrict d,
                                         unsigned char* __restrict dc,
                                         window_state& st, bool keep_comments,
                                         bool marks, window_taken& t) {
  window_bits b;
  find_bits<V>(w, b);
  if (b.odd) sort_odd(w, b);
  const std::uint64_t line_ends = b.cr | b.lf;

  // Where strings and comments lie: piece by piece, each from a comment's
  // line end (or the window's start) to the next comment, with the string
  // parity from the parentheses no backslash escapes.
  bool escape_out = false;
  const std::uint64_t escaped =
      b.backslash ? escaped_bits(b.backslash, st.escape, escape_out) : std::uint64_t{st.escape};
  const std::uint64_t parens = (b.open | b.close) & ~escaped;
  std::uint64_t in_string = 0, dropped = 0;
  std::uint64_t comment_ends = 0;  // the line end after each comment dropped
  bool string_now = st.mode == psm_string;
  bool ends_in_comment = false;
  std::size_t pos = 0;
  if (st.mode == psm_drop) {
    const std::uint64_t e = line_ends | b.control;
    if (!e) {
      // The comment runs on through the window.
      t.used += width;
      t.dropped += width;
      st.line_start = false;
      return true;
    }
    pos = static_cast<std::size_t>(std::countr_zero(e));
    dropped = below_bit(pos);
    comment_ends = std::uint64_t{1} << pos;
  }
  for (;;) {
    const std::uint64_t piece = from_bit(pos);
    const std::uint64_t p = parens & piece;
    const std::uint64_t strings = (prefix_xor(p) ^ p ^ (string_now ? ~std::uint64_t{0} : 0)) & piece;
    // A '(' inside a string nests; a ')' outside one is code: both for the
    // scanner.
    const std::uint64_t nests = (p & strings & b.open) | (p & ~strings & b.close);
    const std::uint64_t comments = b.percent & ~strings & piece;
    const std::uint64_t first_comment = comments & (0 - comments);
    if (nests & (first_comment - 1)) return false;
    if (!comments) {
      in_string |= strings;
      string_now ^= std::popcount(p) & 1;
      break;
    }
    if (keep_comments) return false;
    const std::size_t at = static_cast<std::size_t>(std::countr_zero(comments));
    // With marks found, a comment that begins a line is judged for them.
    if (marks && (at == 0 ? st.line_start : w[at - 1] == '\n')) return false;
    in_string |= strings & below_bit(at);
    const std::uint64_t end = (line_ends | b.control) & from_bit(at + 1);
    const std::size_t stop = end ? static_cast<std::size_t>(std::countr_zero(end)) : width;
    if (may_begin_data(w, at, stop)) return false;
    dropped |= from_bit(at) & below_bit(stop);
    string_now = false;
    if (!end) {
      ends_in_comment = true;
      break;
    }
    comment_ends |= std::uint64_t{1} << stop;
    pos = stop;
  }
  const std::uint64_t kept = ~dropped;
  const std::uint64_t code = kept & ~in_string;
  const std::uint64_t glued = escaped & in_string;
  // What the scanner takes one byte at a time: a backslash in program
  // text, an escape of a control byte or an octal digit, binary bytes and
  // form feeds, '<' and '>' outside strings.
  if ((b.backslash & code) || (b.control & kept) || ((b.high | b.angle) & code) ||
      !glues_only_printable(w, glued))
    return false;
  // A string that begins with '%' may be a mark, read by the scanner; so
  // may one opened by the window's last byte.
  const std::uint64_t openers = b.open & code & ~in_string;
  if (((openers << 1) & b.percent & in_string) || (openers >> (width - 1))) return false;
  // The names: none may run on past the window or be one the scanner
  // watches for; "//" it takes itself.
  bool length_name = false;
  for (std::uint64_t m = b.slash & code; m; m &= m - 1) {
    const std::size_t at = static_cast<std::size_t>(std::countr_zero(m));
    const std::size_t end = name_end(w, at);
    if (end == width || w[at + 1] == '/') return false;
    const std::size_t len = end - at - 1;
    const std::string_view name(w + at + 1, len);
    if (name == ps_a85_filter_name) return false;
    if (name == ps_length_name) length_name = true;
  }

  // The lone LFs, which a CR is stored before: an LF whose last stored
  // byte is no CR. After a comment that is the byte before its '%'.
  std::uint64_t after_cr = ((b.cr & kept) << 1) | std::uint64_t{st.last_stored == '\r'};
  for (std::uint64_t m = comment_ends & b.lf; m; m &= m - 1) {
    const std::size_t at = static_cast<std::size_t>(std::countr_zero(m));
    const std::uint64_t before = dropped & below_bit(at);
    // The comment's '%', or 0 when it began before the window.
    const std::size_t start =
        static_cast<std::size_t>(64 - std::countl_zero(~before & below_bit(at)));
    const bool cr_before = start > 0 ? w[start - 1] == '\r' : st.last_stored == '\r';
    after_cr = cr_before ? after_cr | (m & (0 - m)) : after_cr & ~(m & (0 - m));
  }
  const std::uint64_t lone_lf = b.lf & kept & ~after_cr;

  // Stored piece by piece: the window from each place on is stored where
  // the text goes on (tabs as blanks), with its classes, and what follows
  // overwrites it. Each piece's text is taken from the input, not from the
  // stored text, which could not be read back at once; its classes from the
  // window's, made once.
  const bool tabs = b.tab != 0;
  // The classes of the window's bytes, made once for all its pieces, and
  // those of program text after them (what a piece stores past the window
  // is overwritten by what follows).
  alignas(64) char classes[2 * width];
  {
    using namespace byte_vectors;
    for (std::size_t j = 0; j < width; j += sizeof(V)) {
      // Most bytes of a window are program text or string bytes that glue
      // nothing.
      V k = lanes_of_bits<V>(in_string >> j) & static_cast<unsigned char>(psc_string);
      if (glued) k |= lanes_of_bits<V>(glued >> j) & static_cast<unsigned char>(psc_glued);
      store(classes + j, k);
      store(classes + width + j, V{});
    }
  }
  const auto store_from = [&](std::size_t i, std::size_t o) RUVEK_VECTOR_LAMBDA {
    using namespace byte_vectors;
    for (std::size_t j = 0; j < width; j += sizeof(V)) {
      const V v = load<V>(w + i + j);
      store(d + o + j, tabs ? V(v ^ (lanes_equal(v, '\t') & ('\t' ^ ' '))) : v);
      store(reinterpret_cast<char*>(dc) + o + j, load<V>(classes + i + j));
    }
  };
  std::size_t i = 0, o = 0;
  if (!(dropped & 1)) store_from(0, 0);
  for (std::uint64_t events = lone_lf | dropped; events;) {
    const std::size_t at = static_cast<std::size_t>(std::countr_zero(events));
    o += at - i;
    i = at;
    if (lone_lf >> at & 1) {
      d[o] = '\r';
      dc[o] = static_cast<unsigned char>(((in_string >> at & 1) ? psc_string : psc_code) |
                                         psc_added);
      ++o;
      store_from(i, o);
      events &= events - 1;
    } else {
      i = at + static_cast<std::size_t>(std::countr_one(dropped >> at));
      if (i < width) store_from(i, o);
      events &= from_bit(i);
    }
  }
  o += width - i;
  // A tab in a string is stored as it stands.
  const std::uint64_t string_tabs = b.tab & in_string & kept;
  for (std::uint64_t m = string_tabs; m; m &= m - 1) {
    const std::size_t at = static_cast<std::size_t>(std::countr_zero(m));
    const std::uint64_t before = below_bit(at);
    d[at - std::popcount(dropped & before) + std::popcount(lone_lf & before)] = '\t';
  }

  t.used += width;
  t.stored += o;
  t.dropped += static_cast<std::size_t>(std::popcount(dropped));
  if (kept) st.last_stored = static_cast<unsigned char>(w[63 - std::countl_zero(kept)]);
  st.stored_added |= lone_lf != 0;
  st.stored_tab |= string_tabs != 0;
  st.length_seen |= length_name;
  st.line_start = w[width - 1] == '\n';
  st.mode = ends_in_comment ? psm_drop : string_now ? psm_string : psm_code;
  st.escape = string_now && !ends_in_comment && escape_out;
  return true;
}

// take_one_window over up to n windows from w, one after the other, while
// each is taken; returns what they took (used 0: none). The scanner's state
// must be program text, a string of depth 1 outside an escape or right
// after its backslash, or a dropped comment past its first bytes, with no
// line to judge, no ASCII85 watch, no ">>" before and no header being kept;
// else none is taken.
template <class V>
RUVEK_VECTOR_INLINE window_taken take_windows(const char* w, std::size_t n, char* d,
                                              unsigned char* dc, ps_scan& s,
                                              fast_input& in) {
  window_taken t;
  if (!(s.mode == psm_code || (s.mode == psm_drop && !s.comment_match) ||
        (s.mode == psm_string && s.depth == 1 && s.escape <= 1)) ||
      s.judge || s.after_dict_end || s.watch_lines > 0 || s.data_run || s.header ||
      s.mark_len != ps_no_mark)
    return t;
  window_state st;
  st.mode = s.mode;
  st.escape = s.escape == 1;
  st.last_stored = in.last_stored;
  st.line_start = s.line_start;
  const bool keep_comments = s.keep_comments != 0, marks = s.mark_count > 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (!take_one_window<V>(w + t.used, d + t.stored, dc + t.stored, st, keep_comments,
                            marks, t))
      break;
  }
  if (t.used == 0) return t;
  in.last_stored = st.last_stored;
  in.stored_added |= st.stored_added;
  in.stored_tab |= st.stored_tab;
  if (st.length_seen) s.length_seen = 1;
  s.line_start = st.line_start;
  // The line after the windows' last LF is judged, as after the scanner's.
  if (marks && st.line_start && st.mode == psm_code) s.judge = ps_judge_marks;
  s.comment_match = 0;
  s.mode = st.mode;
  s.depth = st.mode == psm_string;
  s.escape = st.escape;
  return t;
}

}  // namespace fast_window
#endif
