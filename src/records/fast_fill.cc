#include "records/fast_fill.h"

#include <algorithm>
#include <cstring>

#include "records/byte_vectors.h"
#include "records/fast_layout.h"
#include "records/fast_window.h"
#if RUVEK_BYTE_VECTORS && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

using fast_layout::block_size;

// The bytes the fill takes at once in program text and strings.
constexpr std::size_t window_size = fast_layout::fill_window_width;
static_assert(fast_layout::block_slack >= fast_layout::fill_vector_width - 1);

// What the steps below answer besides a class and ps_dropped.
constexpr int no_quiet_run = -2;  // the next byte must go through the scanner
constexpr int input_ended = -3;   // the input has ended

// The class that every byte of a quiet run takes in the scanner's present
// state, or no_quiet_run. The quiet bytes of each mode are those
// ps_scanner.h lists as leaving it alone, less the ones that may be binary
// and a tab in a string (see ends_run).
inline int quiet_class(const ps_scan& s) {
  if (s.line_start || s.judge) return no_quiet_run;
  switch (s.mode) {
    case psm_code:
      // While ASCII85 data is watched for, a CR changes the state too.
      return s.after_dict_end || s.watch_lines > 0 || s.data_run ? no_quiet_run
                                                                  : psc_code;
    case psm_string: return s.escape ? no_quiet_run : psc_string;
    case psm_hex: return psc_hex;
    case psm_a85: return s.tilde ? no_quiet_run : psc_a85;
    case psm_data: return s.tilde ? no_quiet_run : psc_a85;
    case psm_keep:
      return s.comment_start || s.comment_match ? no_quiet_run : s.comment_class;
    case psm_drop: return s.comment_match ? no_quiet_run : ps_dropped;
    default: return no_quiet_run;  // psm_lt, psm_gt, psm_name
  }
}

#if !RUVEK_BYTE_VECTORS
// Whether byte c ends a quiet run in mode: it may change the state or be
// binary, or it is a tab in a string (stored by the step, which notes it).
// A CR ends one only where the mode lists it.
inline bool ends_run(std::uint8_t mode, unsigned char c) {
  const bool ctl = c < 0x20 && c != '\t' && c != '\r';
  switch (mode) {
    case psm_code:
      return ctl || c >= 0x7F || c == '%' || c == '(' || c == '<' || c == '>' ||
             c == '/' || c == '\n';
    case psm_string:
      return ctl || c == 0x7F || c == '(' || c == ')' || c == '\\' || c == '\n' ||
             c == '\t';
    case psm_hex: return ctl || c >= 0x7F || c == '>' || c == '\n';
    case psm_a85: return ctl || c >= 0x7F || c == '~' || c == '\n';
    case psm_data: return ctl || c >= 0x7F || c == '~' || c == '\r' || c == '\n';
    default: return c == '\r' || c == '\n' || c == '\f';  // psm_keep, psm_drop
  }
}
#endif

#if RUVEK_BYTE_VECTORS
using namespace byte_vectors;

// ends_run over a vector: 0xFF in each lane whose byte ends a quiet run.
template <class V, std::uint8_t mode>
RUVEK_VECTOR_INLINE V run_ends(const V& v) {
  const V line_end = lanes_equal(v, '\n');
  if constexpr (mode == psm_keep || mode == psm_drop) {
    return line_end | lanes_equal(v, '\r') | lanes_equal(v, '\f');
  } else {
    const V ctl = (V)(v < 0x20) & ~lanes_equal(v, '\t') & ~lanes_equal(v, '\r');
    if constexpr (mode == psm_code)
      return ctl | (V)(v >= 0x7F) | line_end | lanes_equal(v, '%') |
             lanes_equal(v, '(') | lanes_equal(v, '<') | lanes_equal(v, '>') |
             lanes_equal(v, '/');
    else if constexpr (mode == psm_string)  // a tab is stored by the step
      return ctl | lanes_equal(v, 0x7F) | line_end | lanes_equal(v, '(') |
             lanes_equal(v, ')') | lanes_equal(v, '\\') | lanes_equal(v, '\t');
    else if constexpr (mode == psm_hex)
      return ctl | (V)(v >= 0x7F) | line_end | lanes_equal(v, '>');
    else if constexpr (mode == psm_a85)
      return ctl | (V)(v >= 0x7F) | line_end | lanes_equal(v, '~');
    else  // psm_data
      return ctl | (V)(v >= 0x7F) | line_end | lanes_equal(v, '~') |
             lanes_equal(v, '\r');
  }
}

// The length of the quiet run at s[0, n) in mode, with the run stored at d
// (tabs as blanks outside strings) and its class at dc, unless the run is
// dropped. s must be readable, d and dc writable, to sizeof(V) bytes past n.
template <class V, std::uint8_t mode>
RUVEK_VECTOR_INLINE std::size_t run_in(const char* s, std::size_t n, char* d,
                                       unsigned char* dc, int cls) {
  constexpr std::size_t width = sizeof(V);
  static_assert(width <= fast_layout::fill_vector_width);
  const V class_lanes = V{} + static_cast<unsigned char>(cls);
  std::size_t i = 0;
  while (i < n) {
    const V v = load<V>(s + i);
    const V e = run_ends<V, mode>(v);
    if constexpr (mode != psm_drop) {
      if constexpr (mode == psm_string)
        store(d + i, v);
      else
        store(d + i, V(v ^ (lanes_equal(v, '\t') & ('\t' ^ ' '))));
      store(reinterpret_cast<char*>(dc + i), class_lanes);
    }
    if (any_lane(e)) return std::min(n, i + first_set_lane(e));
    i += width;
  }
  return n;
}

template <class V>
RUVEK_VECTOR_INLINE std::size_t quiet_run_in(std::uint8_t mode, const char* s,
                                             std::size_t n, char* d,
                                             unsigned char* dc, int cls) {
  switch (mode) {
    case psm_code: return run_in<V, psm_code>(s, n, d, dc, cls);
    case psm_string: return run_in<V, psm_string>(s, n, d, dc, cls);
    case psm_hex: return run_in<V, psm_hex>(s, n, d, dc, cls);
    case psm_a85: return run_in<V, psm_a85>(s, n, d, dc, cls);
    case psm_data: return run_in<V, psm_data>(s, n, d, dc, cls);
    case psm_keep: return run_in<V, psm_keep>(s, n, d, dc, cls);
    default: return run_in<V, psm_drop>(s, n, d, dc, cls);
  }
}

using fast_window::window_taken;

#if defined(__x86_64__)
// The window's bytes that end a run in program text (code) and in a string
// (string), 32 at a time with AVX2: each byte's two halves look up a set of
// ranges it may fall in, and a byte is in a set when both halves agree.
// The ranges, by bit: 0: 0x00..0x0F but tab and CR; 1: 0x10..0x1F;
// 2: 0x80..0xFF; 3: % ( /; 4: < >; 5: 0x7F; 6: 0x08, tab, ( ); 7: \.
// Program text ends a run at 0..5, a string at 0, 1, 5, 6, 7 (ends_run).
// A call of its own: the window code that calls it is not built for AVX2.
__attribute__((target("avx2"))) void window_ends_avx2(const char* w, std::uint64_t& code, std::uint64_t& string) {
  const __m256i low_sets = _mm256_setr_epi8(
      0x07, 0x07, 0x07, 0x07, 0x07, 0x0F, 0x07, 0x07, 0x4F, 0x46, 0x07, 0x07,
      static_cast<char>(0x97), 0x06, 0x17, 0x2F, 0x07, 0x07, 0x07, 0x07, 0x07,
      0x0F, 0x07, 0x07, 0x4F, 0x46, 0x07, 0x07, static_cast<char>(0x97), 0x06,
      0x17, 0x2F);
  const __m256i high_sets = _mm256_setr_epi8(
      0x41, 0x02, 0x48, 0x10, 0x00, static_cast<char>(0x80), 0x00, 0x20, 0x04,
      0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x41, 0x02, 0x48, 0x10, 0x00,
      static_cast<char>(0x80), 0x00, 0x20, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04,
      0x04, 0x04);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  code = string = 0;
  for (std::size_t j = 0; j < window_size; j += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + j));
    const __m256i low = _mm256_and_si256(v, nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
    const __m256i sets = _mm256_and_si256(_mm256_shuffle_epi8(low_sets, low),
                                          _mm256_shuffle_epi8(high_sets, high));
    const std::uint32_t outside_code = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_and_si256(sets, _mm256_set1_epi8(0x3F)), zero)));
    const std::uint32_t outside_string = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_and_si256(sets, _mm256_set1_epi8(static_cast<char>(0xE3))),
                          zero)));
    code |= std::uint64_t{~outside_code} << j;
    string |= std::uint64_t{~outside_string} << j;
  }
}
#endif

// ps_step, with the commonest transitions of program text and strings
// taken here, where no ASCII85 watch and no ">>" can make more of them: a
// '(' that opens a string, an LF, and in a string a parenthesis, a
// backslash and the printable byte it escapes; and the bytes of a name
// but its end. None of these is binary.
RUVEK_VECTOR_INLINE int common_step(ps_scan& s, unsigned char c) {
  if (s.watch_lines == 0 && !s.data_run) {
    if (s.mode == psm_code && !s.after_dict_end) {
      if (c == '(') {
        s.mode = psm_string;
        s.depth = 1;
        s.escape = 0;
        s.line_start = 0;
        return psc_code;
      }
      if (c == '\n') {
        s.line_start = 1;
        return psc_code;
      }
    } else if (s.mode == psm_string && s.escape == 0) {
      switch (c) {
        case '(':
          ++s.depth;
          s.line_start = 0;
          return psc_string;
        case ')':
          if (--s.depth == 0) s.mode = psm_code;
          s.line_start = 0;
          return psc_string;
        case '\\':
          s.escape = 1;
          s.line_start = 0;
          return psc_string;
        case '\n':
          s.line_start = 1;
          return psc_string;
        default:
          break;
      }
    } else if (s.mode == psm_string && s.escape == 1 && c >= 0x20 && c != 0x7F &&
               !(c >= '0' && c <= '7')) {
      s.escape = 0;
      s.line_start = 0;
      return psc_string | psc_glued;
    }
  }
  // A printable byte that goes on with a name, but the second '/' of "//".
  if (s.mode == psm_name && c > ' ' && c < 0x7F && !ps_is_delimiter(c) &&
      (c != '/' || s.name_exec || s.name_len > 0)) {
    if (s.name_len < sizeof s.name) s.name[s.name_len] = static_cast<char>(c);
    if (s.name_len < 255) ++s.name_len;
    s.line_start = 0;
    return psc_code;
  }
  return ps_step(s, c);
}

// The bytes of w[i, 64) stored at d as a quiet run stores them (tabs as
// blanks), from their first vector on; the window needs sizeof(V) - 1 bytes
// readable past it, d as many writable.
template <class V>
RUVEK_VECTOR_INLINE void store_window_rest(const char* w, std::size_t i, char* d) {
  for (std::size_t j = i; j < window_size; j += sizeof(V)) {
    const V v = load<V>(w + j);
    store(d + (j - i), V(v ^ (lanes_equal(v, '\t') & ('\t' ^ ' '))));
  }
}

// The class c stored at dc for the window's bytes from i on, as they would
// be stored from dc on, a vector at a time as store_window_rest stores them.
template <class V>
RUVEK_VECTOR_INLINE void store_class_rest(std::size_t i, unsigned char* dc, unsigned char c) {
  const V lanes = V{} + c;
  for (std::size_t j = i; j < window_size; j += sizeof(V))
    store(reinterpret_cast<char*>(dc + (j - i)), lanes);
}

// Where no ASCII85 watch, no line to judge and no ">>" can make more of
// them, program text and strings change state only at the bytes
// common_step takes: window_in takes those here with the state in locals
// (the stores into the text would make the compiler reload it from s after
// each), up to the window's end (i == window_size) or the first byte that
// needs the scanner, left at w[i] with the state written back. The quiet
// runs are stored as window_in stores them.
template <class V>
RUVEK_VECTOR_INLINE void plain_stretch(const char* w, char* d, unsigned char* dc,
                                       ps_scan& s, fast_input& in,
                                       std::uint64_t code_ends,
                                       std::uint64_t string_ends, std::size_t& i,
                                       std::size_t& o) {
  std::uint8_t mode = s.mode;
  std::int64_t depth = s.depth;
  std::uint8_t escape = s.escape;
  bool line_start = s.line_start;
  int last = in.last_stored;
  std::size_t at = i, out = o;
  // The classes of the mode's quiet runs are stored for the rest of the
  // window ahead of them, again only when the mode changes or an added CR
  // moves what follows one place on; the bytes taken one at a time write
  // their own.
  const auto run_class = [](std::uint8_t m) {
    return static_cast<unsigned char>(m == psm_code ? psc_code : psc_string);
  };
  store_class_rest<V>(at, dc + out, run_class(mode));
  for (;;) {
    if (!escape) {
      const std::uint64_t m = (mode == psm_code ? code_ends : string_ends) >> at;
      // A byte that begins a line and leaves the state alone otherwise only
      // clears line_start.
      if (line_start && !(m & 1)) line_start = false;
      if (!line_start) {
        const std::size_t len =
            m ? static_cast<std::size_t>(std::countr_zero(m)) : window_size - at;
        if (len > 0) last = static_cast<unsigned char>(w[at + len - 1]);
        at += len;
        out += len;
        if (at == window_size) break;
      }
    }
    const unsigned char c = static_cast<unsigned char>(w[at]);
    int k;
    bool classes_moved = false;
    if (mode == psm_code) {
      if (c == '(') {
        classes_moved = true;
        mode = psm_string;
        depth = 1;
        escape = 0;
        k = psc_code;
      } else if (c == '\n') {
        k = psc_code;
      } else {
        break;
      }
    } else if (escape == 0) {
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (--depth == 0) {
          mode = psm_code;
          classes_moved = true;
        }
      } else if (c == '\\') {
        // With the byte it escapes, when that is printable and no digit.
        const unsigned char e =
            at + 1 < window_size ? static_cast<unsigned char>(w[at + 1]) : 0;
        if (e >= 0x20 && e != 0x7F && !(e >= '0' && e <= '7')) {
          d[out] = static_cast<char>(c);
          dc[out] = psc_string;
          d[out + 1] = static_cast<char>(e);
          dc[out + 1] = psc_string | psc_glued;
          out += 2;
          at += 2;
          last = e;
          line_start = false;
          if (at == window_size) break;
          continue;
        }
        escape = 1;
      } else if (c != '\n') {
        break;
      }
      k = psc_string;
    } else if (escape == 1 && c >= 0x20 && c != 0x7F && !(c >= '0' && c <= '7')) {
      escape = 0;
      k = psc_string | psc_glued;
    } else {
      break;
    }
    line_start = c == '\n';
    ++at;
    if (c == '\n' && last != '\r') {
      d[out] = '\r';
      dc[out++] = static_cast<unsigned char>(k | psc_added);
      in.stored_added = true;
      if (at < window_size) store_window_rest<V>(w, at, d + out + 1);
      classes_moved = true;
    }
    d[out] = static_cast<char>(c);
    dc[out++] = static_cast<unsigned char>(k);
    last = c;
    if (at == window_size) break;
    if (classes_moved) store_class_rest<V>(at, dc + out, run_class(mode));
  }
  s.mode = mode;
  s.depth = depth;
  s.escape = escape;
  s.line_start = line_start;
  in.last_stored = last;
  i = at;
  o = out;
}

// The fill over the 64 bytes at w while the scanner is in program text or
// a string literal: the bytes that end a quiet run in either mode are found
// for the whole window at once, the scanner takes each of them, and the
// runs between are stored at d with their classes at dc. Stops at the
// window's end or where the scanner leaves those two modes or wants to
// judge a line. last is the last byte stored.
template <class V>
RUVEK_VECTOR_INLINE window_taken window_in(const char* w, char* d,
                                           unsigned char* dc, ps_scan& s,
                                           fast_input& in) {
  int& last = in.last_stored;
  std::uint64_t code_ends = 0, string_ends = 0;
#if defined(__x86_64__)
  if constexpr (sizeof(V) == 32) {
    window_ends_avx2(w, code_ends, string_ends);
  } else
#endif
  {
    for (std::size_t j = 0; j < window_size; j += sizeof(V)) {
      const V v = load<V>(w + j);
      code_ends |= mask_bits(run_ends<V, psm_code>(v)) << j;
      string_ends |= mask_bits(run_ends<V, psm_string>(v)) << j;
    }
  }
  store_window_rest<V>(w, 0, d);
  window_taken t;
  std::size_t& i = t.used;
  std::size_t& o = t.stored;
  std::uint64_t line_ends = 0;  // the window's CRs and LFs, once a comment is met
  bool line_ends_found = false;
  while (i < window_size && (s.mode == psm_code || s.mode == psm_string ||
                             s.mode == psm_drop || s.mode == psm_name)) {
    if (s.mode == psm_drop && s.comment_match) {
      // The first bytes of a comment, which may begin "%%BeginData".
    } else if (s.mode == psm_drop) {
      // A comment dropped up to its CR, LF or FF, which the scanner takes.
      if (!line_ends_found) {
        for (std::size_t j = 0; j < window_size; j += sizeof(V)) {
          const V v = load<V>(w + j);
          line_ends |= mask_bits(run_ends<V, psm_drop>(v)) << j;
        }
        line_ends_found = true;
      }
      const std::uint64_t m = line_ends >> i;
      const std::size_t len =
          m ? static_cast<std::size_t>(std::countr_zero(m)) : window_size - i;
      t.dropped += len;
      i += len;
      if (i == window_size) break;
      store_window_rest<V>(w, i, d + o);
    } else {
      if ((s.mode == psm_code || s.mode == psm_string) && !s.judge &&
          !s.after_dict_end && s.watch_lines == 0 && !s.data_run) {
        plain_stretch<V>(w, d, dc, s, in, code_ends, string_ends, i, o);
        if (i == window_size) break;
      }
      // A byte that begins a line and would leave the state alone but for
      // that only clears line_start (ps_scanner.h): it is taken in the run.
      if (s.line_start && !s.judge &&
          !((s.mode == psm_code ? code_ends : string_ends) >> i & 1) &&
          (s.mode == psm_string || !s.after_dict_end))
        s.line_start = 0;
      const int q = quiet_class(s);
      if (q != no_quiet_run) {
        const std::uint64_t m = (s.mode == psm_code ? code_ends : string_ends) >> i;
        const std::size_t len =
            m ? static_cast<std::size_t>(std::countr_zero(m)) : window_size - i;
        const V class_lanes = V{} + static_cast<unsigned char>(q);
        for (std::size_t k = 0; k < len; k += sizeof(V))
          store(reinterpret_cast<char*>(dc + o + k), class_lanes);
        if (len > 0) last = static_cast<unsigned char>(w[i + len - 1]);
        i += len;
        o += len;
        if (i == window_size) break;
      }
      if (s.judge) break;
    }
    const unsigned char c = static_cast<unsigned char>(w[i++]);
    const int k = common_step(s, c);
    if (k == ps_dropped) {
      // What follows is stored one place further back.
      ++t.dropped;
      if (i < window_size) store_window_rest<V>(w, i, d + o);
      continue;
    }
    if (c == '\n' && last != '\r') {
      d[o] = '\r';
      dc[o++] = static_cast<unsigned char>(k | psc_added);
      in.stored_added = true;
      if (i < window_size) store_window_rest<V>(w, i, d + o + 1);
    }
    if (c == '\t' && psc_kind_of(static_cast<std::uint8_t>(k)) == psc_string)
      in.stored_tab = true;
    d[o] = stored_form(c, k);
    dc[o++] = static_cast<unsigned char>(k);
    last = c;
  }
  return t;
}
#define RUVEK_FILL_INLINE RUVEK_VECTOR_INLINE
#else
#define RUVEK_FILL_INLINE inline
// One byte at a time: as the vector forms.
std::size_t quiet_run_bytes(std::uint8_t mode, const char* s, std::size_t n,
                            char* d, unsigned char* dc, int cls) {
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (ends_run(mode, c)) return i;
    if (mode != psm_drop) {
      d[i] = stored_form(c, cls);
      dc[i] = static_cast<unsigned char>(cls);
    }
  }
  return n;
}
#endif

// Reads up to n bytes of the input into d: first the characters given back
// (read before the conversion began), then the stream's own.
std::size_t read_input(fast_input& in, char* d, std::size_t n) {
  // Nothing given back is an empty view, whose data may be null.
  if (in.ahead.empty()) return std::fread(d, 1, n, in.stream);
  std::size_t given = std::min(in.ahead.size(), n);
  std::memcpy(d, in.ahead.data(), given);
  in.ahead.remove_prefix(given);
  if (given == n) return n;
  return given + std::fread(d + given, 1, n - given, in.stream);
}

// Brings the next want bytes of the input (at most ps_line_lookahead) into
// the block from pos (fewer only where the input ends), for a look ahead;
// sets the flags the one-character reader would show when that look meets
// the end or an error.
void look_ahead(fast_input& in, std::size_t want) {
  if (in.end - in.pos < want && !in.drained) {
    // Keep the rest in front of the block and read on after it.
    std::size_t rest = in.end - in.pos;
    std::memmove(in.block, in.block + in.pos, rest);
    in.pos = 0;
    in.end = rest;
    while (in.end < want && !in.drained) {
      std::size_t got = read_input(in, in.block + in.end, block_size - in.end);
      in.end += got;
      if (got == 0 || std::ferror(in.stream) || std::feof(in.stream)) {
        in.drained = true;
        in.drained_by_error = std::ferror(in.stream) != 0;
      }
    }
  }
  if (in.end - in.pos < want && in.drained) {
    if (in.drained_by_error)
      in.failed = true;
    else
      in.at_end = true;
  }
}

// The next byte through the scanner, judging the line first when the
// scanner asks: its class or ps_dropped, with the byte in c; input_ended
// at the end of the input.
inline int step_next(fast_input& in, ps_scan& s, int& c) {
  if (s.judge) {
    look_ahead(in, ps_line_lookahead);
    ps_judge_line(s, reinterpret_cast<const unsigned char*>(in.block + in.pos),
                  std::min(in.end - in.pos, ps_line_lookahead));
  }
  if (in.pos == in.end && !next_block(in)) return input_ended;
  c = static_cast<unsigned char>(in.block[in.pos++]);
  return ps_step(s, static_cast<unsigned char>(c));
}

}  // namespace


bool next_block(fast_input& in) {
  if (!in.drained) {
    std::size_t got = read_input(in, in.block, block_size);
    in.pos = 0;
    in.end = got;
    if (got < block_size) {
      in.drained = true;
      in.drained_by_error = std::ferror(in.stream) != 0;
    }
    if (got > 0) return true;
  }
  if (in.drained_by_error)
    in.failed = true;
  else
    in.at_end = true;
  return false;
}

std::size_t fast_peek_input(fast_input& in, std::size_t n,
                            const unsigned char** bytes) {
  if (n > ps_line_lookahead) n = ps_line_lookahead;
  look_ahead(in, n);
  *bytes = reinterpret_cast<const unsigned char*>(in.block + in.pos);
  return std::min(n, in.end - in.pos);
}

int fast_next_stored(fast_input& in, ps_scan& s, int& c, std::int64_t& dropped) {
  dropped = 0;
  for (;;) {
    int cls = step_next(in, s, c);
    if (cls == input_ended) return -1;
    if (cls != ps_dropped) {
      in.last_stored = c;
      return cls;
    }
    ++dropped;
  }
}

namespace {

// The fill, with run(mode, from, n, d, dc, cls) for the quiet runs and
// window(from, n, d, dc, s, in) for up to n whole windows of program text and
// strings (none: a window that takes nothing).
template <class Run, class Window>
RUVEK_FILL_INLINE std::uint64_t fill_with(fast_input& in, char* dest,
                                          unsigned char* cls, std::size_t& stored,
                                          int& end_flag, std::int64_t& comment_count,
                                          ps_scan& s, Run run, Window window) {
  const std::uint64_t maximum = file_buff_size;
  end_flag = 0;
  comment_count = 0;
  std::uint64_t count = 0;
  std::size_t pos = 0;
  // A comment that has begun is read to its end even past the maximum.
  while (count < maximum || s.mode == psm_drop) {
    if (in.pos == in.end && !s.judge && !next_block(in)) {
      end_flag = 1;
      break;
    }
    if ((s.mode == psm_code || s.mode == psm_string || s.mode == psm_name ||
         s.mode == psm_drop) &&
        !s.judge &&
        in.end - in.pos >= window_size && count + window_size <= maximum) {
      // As many whole windows as the block and the maximum hold.
      const std::size_t n = std::min<std::uint64_t>(in.end - in.pos, maximum - count) /
                            window_size;
      const auto t = window(in.block + in.pos, n, dest + pos, cls + pos, s, in);
      if (t.used > 0) {
        count += t.used;
        in.pos += t.used;
        pos += t.stored;
        comment_count += static_cast<std::int64_t>(t.dropped);
        continue;
      }
    }
    const int q = quiet_class(s);
    if (q != no_quiet_run) {
      const char* from = in.block + in.pos;
      std::size_t room = in.end - in.pos;
      if (q != ps_dropped) room = std::min<std::uint64_t>(room, maximum - count);
      const std::size_t n = run(s.mode, from, room, dest + pos, cls + pos, q);
      count += n;
      in.pos += n;
      if (q == ps_dropped) {
        comment_count += static_cast<std::int64_t>(n);
      } else if (n > 0) {
        pos += n;
        in.last_stored = static_cast<unsigned char>(from[n - 1]);
      }
      if (n == room) continue;
    }
    int c = 0;
    const int k = step_next(in, s, c);
    if (k == input_ended) {
      end_flag = 1;
      break;
    }
    ++count;
    if (k == ps_dropped) {
      ++comment_count;
      continue;
    }
    if (c == '\n' && in.last_stored != '\r') {
      dest[pos] = '\r';
      cls[pos++] = static_cast<unsigned char>(k | psc_added);
      in.stored_added = true;
    }
    if (c == '\t' && psc_kind_of(static_cast<std::uint8_t>(k)) == psc_string)
      in.stored_tab = true;
    dest[pos] = stored_form(static_cast<unsigned char>(c), k);
    cls[pos++] = static_cast<unsigned char>(k);
    in.last_stored = c;
  }
  stored = pos;
  return count;
}

#if RUVEK_BYTE_VECTORS
using fill_routine = std::uint64_t (*)(fast_input&, char*, unsigned char*,
                                       std::size_t&, int&, std::int64_t&, ps_scan&);

// The fill with vectors of V: the quiet runs, then whole windows taken from
// their bit sets where they can be, else by their run ends.
template <class V>
RUVEK_VECTOR_INLINE std::uint64_t fill_vectors(fast_input& in, char* dest,
                                               unsigned char* cls, std::size_t& stored,
                                               int& end_flag, std::int64_t& comment_count,
                                               ps_scan& s) {
  return fill_with(in, dest, cls, stored, end_flag, comment_count, s,
                   [](std::uint8_t mode, const char* from, std::size_t n, char* d,
                      unsigned char* dc, int k) RUVEK_VECTOR_LAMBDA {
                     return quiet_run_in<V>(mode, from, n, d, dc, k);
                   },
                   [](const char* w, std::size_t n, char* d, unsigned char* dc,
                      ps_scan& sc, fast_input& i) RUVEK_VECTOR_LAMBDA {
                     const window_taken t = fast_window::take_windows<V>(w, n, d, dc, sc, i);
                     if (t.used > 0) return t;
                     return window_in<V>(w, d, dc, sc, i);
                   });
}

std::uint64_t fill_16(fast_input& in, char* dest, unsigned char* cls,
                      std::size_t& stored, int& end_flag,
                      std::int64_t& comment_count, ps_scan& s) {
  return fill_vectors<bytes16>(in, dest, cls, stored, end_flag, comment_count, s);
}
// Thirty-two bytes at a time on x86-64 processors with AVX2, chosen when
// the program runs.
#if defined(__x86_64__)
#define RUVEK_WIDE_VECTORS 1
__attribute__((target("avx2,bmi,popcnt"))) std::uint64_t fill_32(
    fast_input& in, char* dest, unsigned char* cls, std::size_t& stored,
    int& end_flag, std::int64_t& comment_count, ps_scan& s) {
  return fill_vectors<bytes32>(in, dest, cls, stored, end_flag, comment_count, s);
}
#endif

fill_routine pick_fill(int wide) {
#if RUVEK_WIDE_VECTORS
  if (wide && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
      __builtin_cpu_supports("popcnt"))
    return fill_32;
#else
  (void)wide;
#endif
  return fill_16;
}
fill_routine fill_routine_now = pick_fill(1);
#endif

}  // namespace

int fast_fill_allow_wide(int allow) {
#if RUVEK_BYTE_VECTORS
  fill_routine_now = pick_fill(allow);
  return fill_routine_now != fill_16;
#else
  (void)allow;
  return 0;
#endif
}

std::uint64_t fast_fill(fast_input& in, char* dest, unsigned char* cls,
                        std::size_t& stored, int& end_flag,
                        std::int64_t& comment_count, ps_scan& s) {
#if RUVEK_BYTE_VECTORS
  return fill_routine_now(in, dest, cls, stored, end_flag, comment_count, s);
#else
  struct nothing_taken {
    std::size_t used = 0, stored = 0, dropped = 0;
  };
  return fill_with(in, dest, cls, stored, end_flag, comment_count, s, quiet_run_bytes,
                   [](const char*, std::size_t, char*, unsigned char*, ps_scan&,
                      fast_input&) {
                     return nothing_taken{};
                   });
#endif
}
