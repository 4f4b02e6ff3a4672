// The fill of one 64-byte window of program text, strings and dropped
// comments at once, from bit sets of the bytes that matter: where a
// window holds only what this handles, it costs a few dozen operations
// however many strings, escapes, comments and line ends it holds.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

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

// The bytes the window keeps a set of its own for, each the one byte of
// an action of the rules table: a '(' opens a string in program text and
// nests in one, a CR in program text is the one a dropped comment may end
// at beside the LF and the form feed.
inline constexpr unsigned backslash_byte = ps_byte_of(psm_string, psa_escape);
inline constexpr unsigned open_byte = ps_byte_of(psm_code, psa_string);
inline constexpr unsigned close_byte = ps_byte_of(psm_string, psa_unnest);
inline constexpr unsigned lf_byte = ps_byte_of(psm_code, psa_line_end);
inline constexpr unsigned cr_byte = ps_byte_of(psm_code, psa_cr);
inline constexpr unsigned percent_byte = ps_byte_of(psm_code, psa_comment);
inline constexpr unsigned tracked_bytes[] = {backslash_byte, open_byte, close_byte,
                                             lf_byte,        cr_byte,   percent_byte};
static_assert([] {
  for (unsigned c : tracked_bytes)
    if (c > 255) return false;
  return true;
}(), "each tracked byte is the one byte of its action");
static_assert(ps_byte_of(psm_string, psa_nest) == open_byte);
static_assert(ps_byte_of(psm_string, psa_newline) == lf_byte);

constexpr bool is_tracked(unsigned c) {
  for (unsigned t : tracked_bytes)
    if (t == c) return true;
  return false;
}

// Whether c ends a quiet run in one of the three modes a window holds.
constexpr bool stops_a_window_run(unsigned c) {
  return (ps_rules[psm_code][c] | ps_rules[psm_string][c] | ps_rules[psm_drop][c]) &
         psr_stops_run;
}

// The rarer bytes that matter: every other byte that ends a quiet run in
// program text, a string or a dropped comment (ps_rules.h): tab, '/', '<',
// '>', 0x7F, 0x80..0xFF and every byte below 0x20 but CR, LF and Control-D.
constexpr bool is_odd(unsigned c) { return stops_a_window_run(c) && !is_tracked(c); }
inline constexpr ps_byte_recipe odd_recipe = ps_recipe_of(is_odd);
static_assert(ps_recipe_agrees(odd_recipe, is_odd));
static_assert([] {
  for (unsigned c : tracked_bytes)
    if (!stops_a_window_run(c)) return false;
  return true;
}(), "each tracked byte matters in one of the three modes");

// What the window does with an odd byte, from the table: a tab (noted in
// a string, quiet elsewhere), the '/' of a name, '<' or '>' in program
// text, a byte binary in program text alone; any other the scanner takes
// one at a time wherever it is kept (a binary byte, a form feed, and a
// byte a new rule makes act).
enum odd_kind : std::uint8_t { odd_tab, odd_slash, odd_angle, odd_high, odd_declined, odd_kinds };

constexpr odd_kind odd_kind_of(unsigned c) {
  const auto stops = [c](std::uint8_t mode) { return ps_rules[mode][c] & psr_stops_run; };
  const ps_action a = ps_actions[psm_code][c];
  const bool binary = ps_rules[psm_code][c] & psr_binary;
  if (stops(psm_drop)) return odd_declined;
  if (stops(psm_string) == psr_noted && !stops(psm_code)) return odd_tab;
  if (stops(psm_string)) return odd_declined;
  if (a == psa_name && !binary) return odd_slash;
  if ((a == psa_lt || a == psa_gt) && !binary) return odd_angle;
  if (a == psa_quiet && binary) return odd_high;
  return odd_declined;
}

inline constexpr auto odd_kind_table = [] {
  std::array<std::uint8_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c) t[c] = is_odd(c) ? odd_kind_of(c) : odd_declined;
  return t;
}();

// A dropped comment ends at a tracked line end or a byte the scanner takes.
static_assert([] {
  for (unsigned c = 0; c < 256; ++c)
    if (ps_actions[psm_drop][c] == psa_comment_end && c != cr_byte && c != lf_byte &&
        !(is_odd(c) && odd_kind_table[c] == odd_declined))
      return false;
  return true;
}());

// Bit k of each set stands for byte k of the window.
struct window_bits {
  std::uint64_t backslash = 0, open = 0, close = 0, lf = 0, cr = 0, percent = 0;
  std::uint64_t odd = 0;  // is_odd; sorted by sort_odd when any is met
  // The odd bytes by kind (odd_kind), each a set of its own, not an array
  // indexed by the kind, so that they stay in registers.
  std::uint64_t tab = 0, slash = 0, angle = 0, high = 0, declined = 0;
};

// The window's sets, sizeof(V) bytes at a time (32 in code built for AVX2).
template <class V>
RUVEK_VECTOR_INLINE void find_bits(const char* w, window_bits& b) {
  using namespace byte_vectors;
  for (std::size_t j = 0; j < width; j += sizeof(V)) {
    const V v = load<V>(w + j);
    const auto bits = [&](const V& m) RUVEK_VECTOR_LAMBDA { return mask_bits(m) << j; };
    b.backslash |= bits(lanes_equal(v, backslash_byte));
    b.open |= bits(lanes_equal(v, open_byte));
    b.close |= bits(lanes_equal(v, close_byte));
    b.lf |= bits(lanes_equal(v, lf_byte));
    b.cr |= bits(lanes_equal(v, cr_byte));
    b.percent |= bits(lanes_equal(v, percent_byte));
    b.odd |= bits(rule_vectors::lanes_in<V, odd_recipe>(v));
  }
}

// Sorts the odd bytes into their sets.
RUVEK_VECTOR_INLINE void sort_odd(const char* w, window_bits& b) {
  for (std::uint64_t m = b.odd; m; m &= m - 1) {
    const int k = std::countr_zero(m);
    const std::uint64_t bit = std::uint64_t{1} << k;
    switch (odd_kind_table[static_cast<unsigned char>(w[k])]) {
      case odd_tab: b.tab |= bit; break;
      case odd_slash: b.slash |= bit; break;
      case odd_angle: b.angle |= bit; break;
      case odd_high: b.high |= bit; break;
      default: b.declined |= bit; break;
    }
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

// The bytes a backslash escapes, carried from window to window: in each
// run of backslashes every second one, and the byte after an odd run. In
// the pictures of this file a window is shown a byte a column, '1' for a
// bit set, '_' for one clear, and CR and LF as 'r' and 'n'.
//   input:     (a\\b\)c\ (the window's last byte)
//   backslash: __11_1__1
//   escaped:   ___1__1__   and the first byte of the next window
struct escape_scanner {
  bool next_escaped = false;  // the next window's first byte is escaped

  RUVEK_VECTOR_INLINE std::uint64_t next(std::uint64_t backslash) {
    if (!backslash) return std::exchange(next_escaped, false);
    bool out = false;
    const std::uint64_t escaped = escaped_bits(backslash, next_escaped, out);
    next_escaped = out;
    return escaped;
  }
};

// What text_scanner finds in a window.
struct text_block {
  std::uint64_t in_string = 0;     // after a '(' up to and with its ')'
  std::uint64_t dropped = 0;       // a comment's bytes, '%' to its line end
  std::uint64_t comment_ends = 0;  // the line end after each comment dropped
};

// What the window needs of the run: comments are kept, marks are found.
struct window_context {
  bool keep_comments = false, marks = false;
};

// Where the strings and the dropped comments of a window lie, carried from
// window to window (mode psm_code, psm_string of depth 1 or psm_drop):
// piece by piece, each from a comment's line end (or the window's start)
// to the next comment, with the string parity from the parentheses no
// backslash escapes.
//   input:        a (b%) %c(dn(e
//   open, close:  __1__1____1__1
//   in_string:    ___111_______1
//   dropped:      _______1111___
//   comment_ends: ___________1__
// A window that holds what the scanner must take declines: a string that
// nests, a ')' in program text before a comment, a comment kept, one that
// may be "%%BeginData", or, once marks are found, one that begins a line.
struct text_scanner {
  std::uint8_t mode = psm_code;

  // Whether the window may be taken, with its strings and comments in tb.
  // line_start: the window's first byte begins a line.
  RUVEK_VECTOR_INLINE bool next(const char* w, const window_bits& b, std::uint64_t escaped,
                                const window_context& x, bool line_start, text_block& tb) {
    assert(mode == psm_code || mode == psm_string || mode == psm_drop);
    const std::uint64_t parens = (b.open | b.close) & ~escaped;
    // Where a dropped comment ends, or the scanner must look.
    const std::uint64_t ends = b.cr | b.lf | b.declined;
    std::size_t pos = 0;
    bool string_now = mode == psm_string;
    if (mode == psm_drop) {
      if (!ends) {
        tb.dropped = ~std::uint64_t{0};  // the comment runs on through the window
        return true;
      }
      pos = static_cast<std::size_t>(std::countr_zero(ends));
      tb.dropped = below_bit(pos);
      tb.comment_ends = std::uint64_t{1} << pos;
    }
    for (;;) {
      const std::uint64_t piece = from_bit(pos);
      const std::uint64_t p = parens & piece;
      const std::uint64_t strings =
          (prefix_xor(p) ^ p ^ (string_now ? ~std::uint64_t{0} : 0)) & piece;
      // A '(' inside a string nests; a ')' outside one is code: both for the
      // scanner.
      const std::uint64_t nests = (p & strings & b.open) | (p & ~strings & b.close);
      const std::uint64_t comments = b.percent & ~strings & piece;
      if (nests & ((comments & (0 - comments)) - 1)) return false;
      if (!comments) {
        tb.in_string |= strings;
        string_now ^= std::popcount(p) & 1;
        mode = string_now ? psm_string : psm_code;
        return true;
      }
      const std::size_t at = static_cast<std::size_t>(std::countr_zero(comments));
      if (x.keep_comments || (x.marks && (at == 0 ? line_start : w[at - 1] == '\n')))
        return false;
      tb.in_string |= strings & below_bit(at);
      const std::uint64_t end = ends & from_bit(at + 1);
      const std::size_t stop = end ? static_cast<std::size_t>(std::countr_zero(end)) : width;
      if (may_begin_data(w, at, stop)) return false;
      tb.dropped |= from_bit(at) & below_bit(stop);
      string_now = false;
      if (!end) {
        mode = psm_drop;
        return true;
      }
      tb.comment_ends |= std::uint64_t{1} << stop;
      pos = stop;
    }
  }
};

// The bytes a window keeps (not dropped) and the program text among them.
inline std::uint64_t kept_bits(const text_block& tb) { return ~tb.dropped; }
inline std::uint64_t code_bits(const text_block& tb) { return ~tb.dropped & ~tb.in_string; }
// The tabs in strings, stored as they stand.
inline std::uint64_t string_tabs(const window_bits& b, const text_block& tb) {
  return b.tab & tb.in_string & kept_bits(tb);
}

// Whether the scanner must take some byte of the window itself: a
// backslash in program text, an escape of a control byte or an octal
// digit, a byte it takes one at a time anywhere, a binary byte, '<' or '>'
// in program text; a string that begins with '%' (it may be a mark,
// which the scanner reads), or one that the window's last byte opens.
RUVEK_VECTOR_INLINE bool wants_the_scanner(const char* w, const window_bits& b,
                                           const text_block& tb, std::uint64_t glued) {
  const std::uint64_t code = code_bits(tb);
  if ((b.backslash & code) || (b.declined & kept_bits(tb)) ||
      ((b.high | b.angle) & code) || !glues_only_printable(w, glued))
    return true;
  const std::uint64_t openers = b.open & code;
  return ((openers << 1) & b.percent & tb.in_string) || (openers >> (width - 1));
}

// The names in program text (slashes: their '/'): whether the window may
// take them all, none running on past it or one the scanner watches for
// ("//" it takes itself); length is set when /Length is among them.
RUVEK_VECTOR_INLINE bool names_taken(const char* w, std::uint64_t slashes, bool& length) {
  for (std::uint64_t m = slashes; m; m &= m - 1) {
    const std::size_t at = static_cast<std::size_t>(std::countr_zero(m));
    const std::size_t end = name_end(w, at);
    if (end == width || w[at + 1] == '/') return false;
    const std::string_view name(w + at + 1, end - at - 1);
    if (name == ps_a85_filter_name) return false;
    if (name == ps_length_name) length = true;
  }
  return true;
}

// The lone LFs, which a CR is stored before: an LF whose last stored byte
// is no CR, carried from window to window. Before the LF that ends a
// comment, that is the byte before its '%'.
//   input:        abrncndr%enf%gn
//   cr:           __1____1_______
//   lf:           ___1_1____1___1
//   dropped:      ________11__11_
//   lone_lf:      _____1________1
struct lone_lf_scanner {
  int last_stored = -1;  // the last byte stored; -1: none

  RUVEK_VECTOR_INLINE std::uint64_t next(const char* w, const window_bits& b,
                                         const text_block& tb) {
    const std::uint64_t kept = kept_bits(tb);
    std::uint64_t after_cr = ((b.cr & kept) << 1) | std::uint64_t{last_stored == '\r'};
    for (std::uint64_t m = tb.comment_ends & b.lf; m; m &= m - 1) {
      const std::size_t at = static_cast<std::size_t>(std::countr_zero(m));
      const std::uint64_t before = tb.dropped & below_bit(at);
      // The comment's '%', or 0 when it began before the window.
      const std::size_t start =
          static_cast<std::size_t>(64 - std::countl_zero(~before & below_bit(at)));
      const bool cr_before = start > 0 ? w[start - 1] == '\r' : last_stored == '\r';
      after_cr = cr_before ? after_cr | (m & (0 - m)) : after_cr & ~(m & (0 - m));
    }
    if (kept) last_stored = static_cast<unsigned char>(w[63 - std::countl_zero(kept)]);
    return b.lf & kept & ~after_cr;
  }
};

// The classes of the window's bytes at classes[0, width), program text's
// in the width bytes after them (what a piece stores past the window is
// overwritten by what follows).
template <class V>
RUVEK_VECTOR_INLINE void window_classes(std::uint64_t in_string, std::uint64_t glued,
                                        char* classes) {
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

// Stores the window at d and its classes at dc piece by piece, between the
// comments dropped and the CRs added before the lone LFs: the window from
// each place on is stored where the text goes on (tabs as blanks, a tab in
// a string put back after), and what follows overwrites it. Each piece's
// text is taken from the input, not from the stored text, which could not
// be read back at once. Returns the bytes stored.
//   input:   a%xnbnc      (lone_lf at 3 and 5, dropped at 1 and 2)
//   stored:  arnbrnc
template <class V>
RUVEK_VECTOR_INLINE std::size_t store_window(const char* __restrict w, char* __restrict d,
                                             unsigned char* __restrict dc,
                                             const window_bits& b, const text_block& tb,
                                             std::uint64_t lone_lf, std::uint64_t glued) {
  alignas(64) char classes[2 * width];
  window_classes<V>(tb.in_string, glued, classes);
  const bool tabs = b.tab != 0;
  const auto store_from = [&](std::size_t i, std::size_t o) RUVEK_VECTOR_LAMBDA {
    using namespace byte_vectors;
    for (std::size_t j = 0; j < width; j += sizeof(V)) {
      const V v = load<V>(w + i + j);
      store(d + o + j, tabs ? V(v ^ (lanes_equal(v, '\t') & ('\t' ^ ' '))) : v);
      store(reinterpret_cast<char*>(dc) + o + j, load<V>(classes + i + j));
    }
  };
  std::size_t i = 0, o = 0;
  if (!(tb.dropped & 1)) store_from(0, 0);
  for (std::uint64_t events = lone_lf | tb.dropped; events;) {
    const std::size_t at = static_cast<std::size_t>(std::countr_zero(events));
    o += at - i;
    i = at;
    if (lone_lf >> at & 1) {
      d[o] = '\r';
      dc[o] = static_cast<unsigned char>(
          ((tb.in_string >> at & 1) ? psc_string : psc_code) | psc_added);
      ++o;
      store_from(i, o);
      events &= events - 1;
    } else {
      i = at + static_cast<std::size_t>(std::countr_one(tb.dropped >> at));
      if (i < width) store_from(i, o);
      events &= from_bit(i);
    }
  }
  for (std::uint64_t m = string_tabs(b, tb); m; m &= m - 1) {
    const std::size_t at = static_cast<std::size_t>(std::countr_zero(m));
    const std::uint64_t before = below_bit(at);
    d[at - std::popcount(tb.dropped & before) + std::popcount(lone_lf & before)] = '\t';
  }
  return o + width - i;
}

// The scanner's state while windows are taken: what the windows change.
struct window_state {
  escape_scanner escapes;  // in a string, right after its backslash
  text_scanner text;
  lone_lf_scanner line_ends;
  bool line_start = false, length_seen = false, stored_added = false, stored_tab = false;
};

// The scanner's fill over the 64 bytes at w, stored at d with their classes
// at dc, as ps_step byte by byte would, while the window holds only program
// text without '<', '>', binary bytes or names the scanner watches for,
// strings that nest no parenthesis, escapes that glue one printable byte,
// and comments that are dropped (the text scanner's mode). Returns whether
// it did, with the bytes stored and dropped added to t; when not, nothing
// has changed. The stores run up to 63 bytes past the stored text and
// classes, the loads up to 127 bytes past w.
template <class V>
RUVEK_VECTOR_INLINE bool take_one_window(const char* __restrict w, char* __restrict d,
                                         unsigned char* __restrict dc, window_state& st,
                                         const window_context& x, window_taken& t) {
  window_bits b;
  find_bits<V>(w, b);
  if (b.odd) sort_odd(w, b);
  window_state next = st;
  const std::uint64_t escaped = next.escapes.next(b.backslash);
  text_block tb;
  if (!next.text.next(w, b, escaped, x, st.line_start, tb)) return false;
  if (!~tb.dropped) {
    // A comment that runs on through the window: nothing stored.
    t.used += width;
    t.dropped += width;
    st.text.mode = psm_drop;
    st.escapes.next_escaped = false;
    st.line_start = false;
    return true;
  }
  const std::uint64_t glued = escaped & tb.in_string;
  if (wants_the_scanner(w, b, tb, glued) ||
      !names_taken(w, b.slash & code_bits(tb), next.length_seen))
    return false;
  const std::uint64_t lone_lf = next.line_ends.next(w, b, tb);
  const std::size_t stored = store_window<V>(w, d, dc, b, tb, lone_lf, glued);
  assert(stored <= 2 * width);
  t.used += width;
  t.stored += stored;
  t.dropped += static_cast<std::size_t>(std::popcount(tb.dropped));
  next.stored_added |= lone_lf != 0;
  next.stored_tab |= string_tabs(b, tb) != 0;
  next.line_start = w[width - 1] == '\n';
  // Only a string carries an escape into the next window.
  next.escapes.next_escaped &= next.text.mode == psm_string;
  st = next;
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
  st.text.mode = s.mode;
  st.escapes.next_escaped = s.escape == 1;
  st.line_ends.last_stored = in.last_stored;
  st.line_start = s.line_start;
  const window_context x{s.keep_comments != 0, s.mark_count > 0};
  for (std::size_t k = 0; k < n; ++k) {
    if (!take_one_window<V>(w + t.used, d + t.stored, dc + t.stored, st, x, t)) break;
  }
  if (t.used == 0) return t;
  in.last_stored = st.line_ends.last_stored;
  in.stored_added |= st.stored_added;
  in.stored_tab |= st.stored_tab;
  if (st.length_seen) s.length_seen = 1;
  s.line_start = st.line_start;
  // The line after the windows' last LF is judged, as after the scanner's.
  if (x.marks && st.line_start && st.text.mode == psm_code) s.judge = ps_judge_marks;
  s.comment_match = 0;
  s.mode = st.text.mode;
  s.depth = st.text.mode == psm_string;
  s.escape = st.escapes.next_escaped;
  return t;
}

}  // namespace fast_window
#endif
