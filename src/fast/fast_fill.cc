#include "fast/fast_fill.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "common/byte_vectors.h"
#include "common/fast_form.h"
#include "fast/fast_layout.h"
#include "fast/fast_window.h"
#include "scan/ps_rules.h"
#include "scan/rule_vectors.h"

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
      // While ASCII85 data is watched for, a CR changes the state too; while
      // a header is kept, every byte.
      return s.after_dict_end || s.watch_lines > 0 || s.data_run || s.header
                 ? no_quiet_run
                 : psc_code;
    case psm_string: return s.escape || s.mark_len != ps_no_mark ? no_quiet_run : psc_string;
    case psm_hex: return psc_hex;
    case psm_a85: return s.tilde ? no_quiet_run : psc_a85;
    case psm_data: return s.tilde ? no_quiet_run : psc_a85;
    case psm_keep:
      return s.comment_start || s.comment_match || s.header_match ? no_quiet_run
                                                                   : s.comment_class;
    case psm_drop: return s.comment_match ? no_quiet_run : ps_dropped;
    default: return no_quiet_run;  // psm_lt, psm_gt, psm_name
  }
}

// Whether byte c ends a quiet run in mode: it may change the state or be
// binary, or it is a tab in a string (stored by the step, which notes it).
constexpr bool ends_run(std::uint8_t mode, unsigned char c) {
  return ps_rule(mode, c) & psr_stops_run;
}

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

#if RUVEK_SSE2_FORM
using namespace byte_vectors;

// The modes with quiet runs, and the recipe of each one's run ends, which
// must hold the bytes ends_run gives.
template <std::uint8_t mode>
constexpr ps_byte_recipe run_end_recipe = ps_run_end_recipe(mode);
template <std::uint8_t mode>
constexpr bool run_ends_agree =
    ps_recipe_agrees(run_end_recipe<mode>, [](unsigned c) { return ends_run(mode, c); });
static_assert(run_ends_agree<psm_code> && run_ends_agree<psm_string> &&
              run_ends_agree<psm_hex> && run_ends_agree<psm_a85> &&
              run_ends_agree<psm_data> && run_ends_agree<psm_keep> &&
              run_ends_agree<psm_drop>);

// ends_run over a vector: 0xFF in each lane whose byte ends a quiet run.
template <class V, std::uint8_t mode>
RUVEK_VECTOR_INLINE V run_ends(const V& v) {
  return rule_vectors::lanes_in<V, run_end_recipe<mode>>(v);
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

#endif

// Reads up to n bytes of the input into d: first the characters given back
// (read before the conversion began), then the stream's own. A stream that
// has ended is not read again: a read as large as a block goes past stdio's
// end-of-file indicator, and a terminal would be read on after Ctrl-D.
std::size_t read_from_stream(fast_input& in, char* d, std::size_t n) {
  // Nothing given back is an empty view, whose data may be null.
  if (in.ahead.empty()) return std::feof(in.stream) ? 0 : std::fread(d, 1, n, in.stream);
  std::size_t given = std::min(in.ahead.size(), n);
  std::memcpy(d, in.ahead.data(), given);
  in.ahead.remove_prefix(given);
  if (given == n || std::feof(in.stream)) return given;
  return given + std::fread(d + given, 1, n - given, in.stream);
}

std::size_t read_input(fast_input& in, char* d, std::size_t n) {
  const std::size_t got = read_from_stream(in, d, n);
  watch_read_bytes(in.read_watch, d, got, in.found_read_data);
  return got;
}

// Brings the next want bytes of the input (at most ps_line_lookahead) into
// the block from pos (fewer only where the input ends), for a look ahead;
// sets the flags the one-character reader would show when that look meets
// the end or an error.
void look_ahead(fast_input& in, std::size_t want) {
  // The rest kept in front of the block leaves room to read on after it.
  assert(want <= ps_line_lookahead);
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
RUVEK_VECTOR_INLINE std::uint64_t fill_with(fast_input& in, char* dest,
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
      assert(t.used <= n * window_size && t.stored <= 2 * t.used);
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
    pos += store_stepped(in, dest + pos, cls + pos, c, k);
  }
  // Two bytes at most for each taken, and a comment's line end past the
  // maximum (fast_layout::fill_room).
  assert(pos <= 2 * std::size_t{maximum} + 2);
  stored = pos;
  return count;
}

// One byte at a time: the scanner and the quiet runs.
std::uint64_t fill_bytes(fast_input& in, char* dest, unsigned char* cls,
                         std::size_t& stored, int& end_flag,
                         std::int64_t& comment_count, ps_scan& s) {
  struct nothing_taken {
    std::size_t used = 0, stored = 0, dropped = 0;
  };
  return fill_with(in, dest, cls, stored, end_flag, comment_count, s, quiet_run_bytes,
                   [](const char*, std::size_t, char*, unsigned char*, ps_scan&,
                      fast_input&) { return nothing_taken{}; });
}

#if RUVEK_SSE2_FORM
// The fill with vectors of V: whole windows taken from their bit sets where
// they can be, else quiet runs and the scanner.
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
                     return fast_window::take_windows<V>(w, n, d, dc, sc, i);
                   });
}

std::uint64_t fill_16(fast_input& in, char* dest, unsigned char* cls,
                      std::size_t& stored, int& end_flag,
                      std::int64_t& comment_count, ps_scan& s) {
  return fill_vectors<bytes16>(in, dest, cls, stored, end_flag, comment_count, s);
}
#endif

#if RUVEK_AVX2_FORM
__attribute__((target("avx2,bmi,popcnt"))) std::uint64_t fill_32(
    fast_input& in, char* dest, unsigned char* cls, std::size_t& stored,
    int& end_flag, std::int64_t& comment_count, ps_scan& s) {
  return fill_vectors<bytes32>(in, dest, cls, stored, end_flag, comment_count, s);
}
#endif

}  // namespace

std::uint64_t fast_fill(fast_input& in, char* dest, unsigned char* cls,
                        std::size_t& stored, int& end_flag,
                        std::int64_t& comment_count, ps_scan& s) {
  switch (fast_form_now()) {
#if RUVEK_AVX2_FORM
    case fast_form::avx2:
      return fill_32(in, dest, cls, stored, end_flag, comment_count, s);
#endif
#if RUVEK_SSE2_FORM
    case fast_form::sse2:
      return fill_16(in, dest, cls, stored, end_flag, comment_count, s);
#endif
    default:
      return fill_bytes(in, dest, cls, stored, end_flag, comment_count, s);
  }
}
