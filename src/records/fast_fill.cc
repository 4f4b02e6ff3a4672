#include "records/fast_fill.h"

#include <algorithm>
#include <cstring>

#include "records/byte_vectors.h"
#include "records/fast_layout.h"

namespace {

using fast_layout::block_size;

// What the steps below answer besides a class and ps_dropped.
constexpr int no_quiet_run = -2;  // the next byte must go through the scanner
constexpr int input_ended = -3;   // the input has ended

// The class that every byte of a quiet run takes in the scanner's present
// state, or no_quiet_run. The quiet
// bytes of each mode are those ps_scanner.h lists as leaving it alone, less
// the ones that may be binary (see quiet_run).
inline int quiet_class(const ps_scan& s) {
  if (s.line_start || s.judge) return no_quiet_run;
  switch (s.mode) {
    case psm_code: return s.after_dict_end ? no_quiet_run : psc_code;
    case psm_string: return s.escape ? no_quiet_run : psc_string;
    case psm_hex: return psc_hex;
    case psm_a85: return s.tilde ? no_quiet_run : psc_a85;
    case psm_data:
      return s.tilde ? no_quiet_run : (s.data_glued ? psc_a85 | psc_glued : psc_a85);
    case psm_keep: return s.comment_start ? no_quiet_run : s.comment_class;
    case psm_drop: return ps_dropped;
    default: return no_quiet_run;  // psm_lt, psm_gt, psm_name
  }
}

// Whether byte c ends a quiet run in mode: it may change the state or be
// binary. Tabs, CRs and 0x80..0xFF in a string never end one.
inline bool ends_run(std::uint8_t mode, unsigned char c) {
  const bool ctl = c < 0x20 && c != '\t' && c != '\r';
  switch (mode) {
    case psm_code:
      return ctl || c >= 0x7F || c == '%' || c == '(' || c == '<' || c == '>' ||
             c == '/' || c == '\n';
    case psm_string:
      return ctl || c == 0x7F || c == '(' || c == ')' || c == '\\' || c == '\n';
    case psm_hex: return ctl || c >= 0x7F || c == '>' || c == '\n';
    case psm_a85: return ctl || c >= 0x7F || c == '~' || c == '\n';
    case psm_data: return ctl || c >= 0x7F || c == '~' || c == '\r' || c == '\n';
    default: return c == '\r' || c == '\n';  // psm_keep, psm_drop
  }
}

#if RUVEK_BYTE_VECTORS
using namespace byte_vectors;

// ends_run over a vector: 0xFF in each lane whose byte ends a quiet run.
template <class V>
RUVEK_VECTOR_INLINE V run_ends(std::uint8_t mode, const V& v) {
  const V line_end = lanes_equal(v, '\n');
  if (mode == psm_keep || mode == psm_drop) return line_end | lanes_equal(v, '\r');
  const V ctl = (V)(v < 0x20) & ~lanes_equal(v, '\t') & ~lanes_equal(v, '\r');
  switch (mode) {
    case psm_code:
      return ctl | (V)(v >= 0x7F) | line_end | lanes_equal(v, '%') |
             lanes_equal(v, '(') | lanes_equal(v, '<') | lanes_equal(v, '>') |
             lanes_equal(v, '/');
    case psm_string:
      return ctl | lanes_equal(v, 0x7F) | line_end | lanes_equal(v, '(') |
             lanes_equal(v, ')') | lanes_equal(v, '\\');
    case psm_hex: return ctl | (V)(v >= 0x7F) | line_end | lanes_equal(v, '>');
    case psm_a85: return ctl | (V)(v >= 0x7F) | line_end | lanes_equal(v, '~');
    default:  // psm_data
      return ctl | (V)(v >= 0x7F) | line_end | lanes_equal(v, '~') |
             lanes_equal(v, '\r');
  }
}

// The length of the quiet run at s[0, n) in mode, with the run stored at d
// (tabs as blanks unless blanks is 0) and its class at dc; d may be null
// (a dropped run). s must be readable, d and dc writable, to sizeof(V)
// bytes past n.
template <class V>
RUVEK_VECTOR_INLINE std::size_t quiet_run_in(std::uint8_t mode, const char* s,
                                             std::size_t n, char* d,
                                             unsigned char* dc, int cls) {
  constexpr std::size_t width = sizeof(V);
  static_assert(width <= fast_layout::fill_vector_width);
  const bool blanks = psc_kind_of(static_cast<std::uint8_t>(cls)) != psc_string;
  V class_lanes;
  for (std::size_t k = 0; k < width; ++k) class_lanes[k] = static_cast<unsigned char>(cls);
  std::size_t i = 0;
  while (i < n) {
    const V v = load<V>(s + i);
    const V e = run_ends(mode, v);
    if (d) {
      store(d + i, blanks ? V(v ^ (lanes_equal(v, '\t') & ('\t' ^ ' '))) : v);
      store(reinterpret_cast<char*>(dc + i), class_lanes);
    }
    if (any_lane(e)) return std::min(n, i + first_set_lane(e));
    i += width;
  }
  return n;
}

using run_routine = std::size_t (*)(std::uint8_t, const char*, std::size_t,
                                    char*, unsigned char*, int);

std::size_t quiet_run_16(std::uint8_t mode, const char* s, std::size_t n,
                         char* d, unsigned char* dc, int cls) {
  return quiet_run_in<bytes16>(mode, s, n, d, dc, cls);
}
// Thirty-two bytes at a time on x86-64 processors with AVX2, chosen when
// the program runs.
#if defined(__x86_64__)
#define RUVEK_WIDE_VECTORS 1
__attribute__((target("avx2"))) std::size_t quiet_run_32(
    std::uint8_t mode, const char* s, std::size_t n, char* d,
    unsigned char* dc, int cls) {
  return quiet_run_in<bytes32>(mode, s, n, d, dc, cls);
}
#endif

run_routine pick_run(int wide) {
#if RUVEK_WIDE_VECTORS
  if (wide && __builtin_cpu_supports("avx2")) return quiet_run_32;
#else
  (void)wide;
#endif
  return quiet_run_16;
}
run_routine quiet_run = pick_run(1);
#else
// One byte at a time: as the vector forms above.
std::size_t quiet_run(std::uint8_t mode, const char* s, std::size_t n, char* d,
                      unsigned char* dc, int cls) {
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (ends_run(mode, c)) return i;
    if (d) {
      d[i] = stored_form(c, cls);
      dc[i] = static_cast<unsigned char>(cls);
    }
  }
  return n;
}
#endif

// Brings the next ps_line_lookahead bytes of the input into the block
// from pos (fewer only where the input ends), for the scanner's judgement
// of a line; sets the flags the one-character reader would show when that
// look meets the end or an error.
void look_ahead(fast_input& in) {
  const std::size_t want = ps_line_lookahead;
  if (in.end - in.pos < want && !in.drained) {
    // Keep the rest in front of the block and read on after it.
    std::size_t rest = in.end - in.pos;
    std::memmove(in.block, in.block + in.pos, rest);
    in.pos = 0;
    in.end = rest;
    while (in.end < want && !in.drained) {
      std::size_t got = std::fread(in.block + in.end, 1, block_size - in.end, in.stream);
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
    look_ahead(in);
    ps_judge_line(s, reinterpret_cast<const unsigned char*>(in.block + in.pos),
                  std::min(in.end - in.pos, ps_line_lookahead));
  }
  if (in.pos == in.end && !next_block(in)) return input_ended;
  c = static_cast<unsigned char>(in.block[in.pos++]);
  return ps_step(s, static_cast<unsigned char>(c));
}

}  // namespace

int fast_fill_allow_wide(int allow) {
#if RUVEK_BYTE_VECTORS
  quiet_run = pick_run(allow);
  return quiet_run != quiet_run_16;
#else
  (void)allow;
  return 0;
#endif
}

bool next_block(fast_input& in) {
  if (!in.drained) {
    std::size_t got = std::fread(in.block, 1, block_size, in.stream);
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

std::uint64_t fast_fill(fast_input& in, char* dest, unsigned char* cls,
                        std::size_t& stored, int& end_flag,
                        std::int64_t& comment_count, ps_scan& s) {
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
    const int q = quiet_class(s);
    if (q != no_quiet_run) {
      const char* from = in.block + in.pos;
      std::size_t room = in.end - in.pos;
      if (q != ps_dropped) room = std::min<std::uint64_t>(room, maximum - count);
      std::size_t run = q == ps_dropped
                            ? quiet_run(s.mode, from, room, nullptr, nullptr, 0)
                            : quiet_run(s.mode, from, room, dest + pos, cls + pos, q);
      count += run;
      in.pos += run;
      if (q == ps_dropped) {
        comment_count += static_cast<std::int64_t>(run);
      } else if (run > 0) {
        pos += run;
        in.last_stored = static_cast<unsigned char>(from[run - 1]);
      }
      if (run == room) continue;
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
    }
    dest[pos] = stored_form(static_cast<unsigned char>(c), k);
    cls[pos++] = static_cast<unsigned char>(k);
    in.last_stored = c;
  }
  stored = pos;
  return count;
}
