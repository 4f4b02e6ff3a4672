#include "records/fast_conversion.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "records/file_buffer.h"
#include "records/record_breaker.h"

namespace {

constexpr std::size_t slack = 32;      // room for a vector read past an end
constexpr std::size_t head_room = 128;  // room for the carried line buffer
constexpr std::size_t text_size = head_room + file_buff_size + slack;
constexpr std::size_t block_size = 1 << 16;
constexpr std::size_t out_size = 1 << 17;

// One step of the parenthesis rule: the change of depth for c after prev.
inline int paren_step(unsigned char c, unsigned char prev) {
  return prev == '\\' ? 0 : (c == '(') - (c == ')');
}

// Sixteen bytes at a time where the compiler offers vector types (GCC and
// Clang, on every target), and the fill thirty-two at a time on x86-64
// processors with AVX2; one byte at a time elsewhere or when built with
// RUVEK_NO_BYTE_VECTORS defined.
#if defined(__GNUC__) && !defined(RUVEK_NO_BYTE_VECTORS)
#define RUVEK_BYTE_VECTORS 1
// The helpers are inlined into each width's own code, and so compiled for
// the instructions that code may use.
#define RUVEK_VECTOR_INLINE inline __attribute__((always_inline))
#define RUVEK_VECTOR_LAMBDA __attribute__((always_inline))
// Vectors go to the helpers by reference, and come back only from helpers
// that are always inlined, so how one would be returned does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"
constexpr std::uint64_t ones = 0x0101010101010101u;
using bytes16 = unsigned char __attribute__((vector_size(16)));
using bytes32 = unsigned char __attribute__((vector_size(32)));
constexpr std::size_t lanes = 16;
constexpr char lane_numbers[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                   11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                   22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

template <class V>
RUVEK_VECTOR_INLINE V load(const char* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
RUVEK_VECTOR_INLINE void store(char* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}
RUVEK_VECTOR_INLINE bytes16 load16(const char* p) { return load<bytes16>(p); }
// 0xFF in each lane that holds c, 0 elsewhere.
template <class V>
RUVEK_VECTOR_INLINE V lanes_equal(const V& v, unsigned char c) {
  return (V)(v == c);
}
// 0xFF in the first n lanes.
template <class V>
RUVEK_VECTOR_INLINE V first_lanes(std::size_t n) {
  return (V)(load<V>(lane_numbers) < static_cast<unsigned char>(n));
}
RUVEK_VECTOR_INLINE bytes16 low_half(const bytes32& v) {
  return __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                 13, 14, 15);
}
RUVEK_VECTOR_INLINE bytes16 high_half(const bytes32& v) {
  return __builtin_shufflevector(v, v, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                 26, 27, 28, 29, 30, 31);
}
#if defined(__SSE2__)
// Bit k set when lane k is not 0 (lanes are 0 or 0xFF).
RUVEK_VECTOR_INLINE std::uint64_t lane_bits(const bytes16& m) {
  return static_cast<unsigned>(_mm_movemask_epi8((__m128i)m));
}
#else
RUVEK_VECTOR_INLINE std::uint64_t lane_bits(const bytes16& m) {
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < lanes; ++k) bits |= std::uint64_t{m[k] != 0} << k;
  return bits;
}
#endif
RUVEK_VECTOR_INLINE std::uint64_t lane_bits(const bytes32& m) {
  return lane_bits(low_half(m)) | lane_bits(high_half(m)) << 16;
}
// The first lane that is not 0, or the number of lanes.
template <class V>
RUVEK_VECTOR_INLINE std::size_t first_set_lane(const V& m) {
  return static_cast<std::size_t>(
      std::countr_zero(lane_bits(m) | std::uint64_t{1} << sizeof(V)));
}
RUVEK_VECTOR_INLINE bool any_lane(const bytes16& m) {
#if defined(__SSE2__)
  return lane_bits(m) != 0;
#else
  std::uint64_t w[2];
  std::memcpy(w, &m, sizeof w);
  return (w[0] | w[1]) != 0;
#endif
}
RUVEK_VECTOR_INLINE bool any_lane(const bytes32& m) {
  return any_lane(low_half(m) | high_half(m));
}
// The sum of the lanes, each at most 31.
template <class V>
RUVEK_VECTOR_INLINE std::int64_t small_lane_total(const V& v) {
  std::uint64_t w[sizeof(V) / 8];
  std::memcpy(w, &v, sizeof w);
  std::uint64_t total = 0;
  for (std::uint64_t x : w) total += (x * ones) >> 56;
  return static_cast<std::int64_t>(total);
}
#if defined(__SSE2__)
#define RUVEK_CR_BITS 1
// Bit k set when s[k] is c, for the 64 bytes from s.
inline std::uint64_t byte_bits(const char* s, unsigned char c) {
  std::uint64_t bits = 0;
  for (int j = 0; j < 4; ++j)
    bits |= lane_bits(lanes_equal(load16(s + 16 * j), c)) << (16 * j);
  return bits;
}
inline std::uint64_t cr_bits(const char* s) { return byte_bits(s, '\r'); }
// The number of bits set, inline: without a popcount instruction in the
// baseline, std::popcount would be a library call.
inline int bits_set(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * ones) >> 56);
}
#endif

// Stores s[0, n) at d up to the first % outside a string literal (depth 0
// there), and returns how many it stored (n when there is none). Tabs are
// stored as blanks, and depth follows each parenthesis whose predecessor
// (prev for s[0]) is not a backslash. s must be readable from s[-1] to
// slack bytes past n, d writable to slack bytes past n.
template <class V>
RUVEK_VECTOR_INLINE std::size_t store_until_percent_in(const char* s,
                                                       std::size_t n, char* d,
                                                       int prev,
                                                       std::int64_t& depth) {
  constexpr std::size_t width = sizeof(V);
  if (n == 0) return 0;
  // The vectors take s[-1] as the character ahead of s[0]; it is prev.
  unsigned char first = static_cast<unsigned char>(s[0]);
  depth += paren_step(first, static_cast<unsigned char>(prev)) -
           paren_step(first, static_cast<unsigned char>(s[-1]));
  std::size_t i = 0;
  for (;;) {
    // Lane counts of at most 31, so that eight of them add up in a byte.
    V opens = {}, closes = {};
    // Stores the lanes of v that keep has at d[i], and counts their
    // parentheses.
    auto tally = [&](const V& v, const V& keep) RUVEK_VECTOR_LAMBDA {
      V live = ~lanes_equal(load<V>(s + i - 1), '\\') & keep;
      opens -= lanes_equal(v, '(') & live;
      closes -= lanes_equal(v, ')') & live;
      store(d + i, v ^ (lanes_equal(v, '\t') & ('\t' ^ ' ')));
    };
    int rounds = 0;
    V v, w;
    // Two vectors a step while there is room, so that one test covers both.
    while (rounds <= 28 && n - i >= 2 * width &&
           !any_lane(lanes_equal(v = load<V>(s + i), '%') |
                     lanes_equal(w = load<V>(s + i + width), '%'))) {
      tally(v, ~V{});
      i += width;
      tally(w, ~V{});
      i += width;
      rounds += 2;
    }
    while (rounds < 30 && n - i >= width &&
           !any_lane(lanes_equal(v = load<V>(s + i), '%'))) {
      tally(v, ~V{});
      i += width;
      ++rounds;
    }
    const bool last = rounds < 30;
    bool percent = false;
    if (last && i < n) {
      // The last few characters, or a % among the next lanes.
      v = load<V>(s + i);
      std::size_t k = first_set_lane(lanes_equal(v, '%'));
      percent = k < n - i;
      std::size_t take = std::min(n - i, k);
      tally(v, first_lanes<V>(take));
      i += take;
    }
    depth += small_lane_total(opens) - small_lane_total(closes);
    if (!last) continue;
    if (!percent || depth == 0) return i;
    // Inside a string literal a % is an ordinary character.
    d[i++] = '%';
  }
}

using store_routine = std::size_t (*)(const char*, std::size_t, char*, int,
                                      std::int64_t&);

std::size_t store_until_percent_16(const char* s, std::size_t n, char* d,
                                   int prev, std::int64_t& depth) {
  return store_until_percent_in<bytes16>(s, n, d, prev, depth);
}
#if defined(__x86_64__)
#define RUVEK_WIDE_VECTORS 1
__attribute__((target("avx2"))) std::size_t store_until_percent_32(
    const char* s, std::size_t n, char* d, int prev, std::int64_t& depth) {
  return store_until_percent_in<bytes32>(s, n, d, prev, depth);
}
#endif

store_routine pick_store(int wide) {
#if RUVEK_WIDE_VECTORS
  if (wide && __builtin_cpu_supports("avx2")) return store_until_percent_32;
#else
  (void)wide;
#endif
  return store_until_percent_16;
}
store_routine store_until_percent = pick_store(1);
#else
// One byte at a time: as the vector forms above.
std::size_t store_until_percent(const char* s, std::size_t n, char* d, int prev,
                                std::int64_t& depth) {
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '%' && depth == 0) return i;
    depth += paren_step(c, i > 0 ? static_cast<unsigned char>(s[i - 1])
                                  : static_cast<unsigned char>(prev));
    d[i] = static_cast<char>(c == '\t' ? ' ' : c);
  }
  return n;
}
#endif

// Index of the first CR or LF in s[0, n), or n; s must be readable to 16
// bytes past n.
std::size_t find_line_end(const char* s, std::size_t n) {
#if RUVEK_BYTE_VECTORS
  for (std::size_t i = 0; i < n; i += lanes) {
    bytes16 v = load16(s + i);
    std::size_t k = first_set_lane(lanes_equal(v, '\r') | lanes_equal(v, '\n'));
    if (k < lanes) return std::min(i + k, n);
  }
  return n;
#else
  for (std::size_t i = 0; i < n; ++i)
    if (s[i] == '\r' || s[i] == '\n') return i;
  return n;
#endif
}

// Makes the next block of the input current; false when there is none.
// Meeting the end (or an error) sets the flags the one-character reader
// would show at that point.
bool next_block(fast_input& in) {
  if (!in.ahead.empty()) {
    in.pos = 0;
    in.end = std::min(in.ahead.size(), block_size);
    std::memcpy(in.block, in.ahead.data(), in.end);
    in.ahead.remove_prefix(in.end);
    return true;
  }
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

// The CR LF look-ahead into the input itself: consumes the next byte when
// it is an LF, leaves any other. A comment that begins there is read to its
// line end and counted, as the next fill would drop it; the LF that ends it
// is then the one that follows the CR.
bool take_lf_from_input(fast_input& in, const paren_state& parens,
                        std::int64_t& char_count) {
  if (in.pos == in.end && !next_block(in)) return false;
  if (in.block[in.pos] == '%' && parens.depth == 0) {
    ++in.pos;
    ++char_count;
    for (;;) {
      if (in.pos == in.end && !next_block(in)) return false;
      char c = in.block[in.pos];
      if (c == '\r' || c == '\n') break;
      ++in.pos;
      ++char_count;
    }
  }
  if (in.block[in.pos] != '\n') return false;
  ++in.pos;
  return true;
}

// The rest of a comment, up to its CR or LF: returns that character, or -1
// at the end of the input.
int skip_comment(fast_input& in, std::uint64_t& count,
                 std::int64_t& comment_count) {
  for (;;) {
    if (in.pos == in.end && !next_block(in)) return -1;
    const char* s = in.block + in.pos;
    std::size_t n = in.end - in.pos;
    std::size_t k = find_line_end(s, n);
    count += k;
    comment_count += static_cast<std::int64_t>(k);
    in.pos += k;
    if (k < n) {
      ++in.pos;
      ++count;
      return static_cast<unsigned char>(s[k]);
    }
  }
}

// fill_file_buff over the blocks, into dest; stored receives the number of
// characters stored.
std::uint64_t fill(fast_input& in, char* dest, std::size_t& stored,
                   int& end_flag, std::int64_t& comment_count,
                   paren_state& parens) {
  const std::uint64_t maximum = file_buff_size;
  end_flag = 0;
  comment_count = 0;
  std::uint64_t count = 0;
  std::size_t pos = 0;
  int prev = parens.prev_stored;
  while (count < maximum) {
    if (in.pos == in.end && !next_block(in)) {
      end_flag = 1;
      break;
    }
    const char* s = in.block + in.pos;
    std::size_t room =
        std::min<std::uint64_t>(in.end - in.pos, maximum - count);
    std::size_t run = store_until_percent(s, room, dest + pos, prev, parens.depth);
    pos += run;
    count += run;
    in.pos += run;
    if (run > 0) prev = static_cast<unsigned char>(s[run - 1]);
    if (run == room) continue;

    // A comment: dropped up to its CR or LF, which is stored.
    ++in.pos;
    ++count;
    ++comment_count;
    int c = skip_comment(in, count, comment_count);
    if (c < 0) {
      end_flag = 1;
      break;
    }
    dest[pos++] = static_cast<char>(c);
    prev = c;
  }
  parens.prev_stored = prev;
  stored = pos;
  return count;
}

// Moves the text not yet taken in front of the fill area and fills it.
std::uint64_t fill_after_rest(fast_conversion& f, std::FILE* in, int& end_flag,
                              std::int64_t& comment_count, paren_state& parens) {
  f.in.stream = in;
  std::size_t rest = f.end - f.start;
  std::memmove(f.text + head_room - rest, f.text + f.start, rest);
  f.span = f.start = head_room - rest;
  std::size_t stored = 0;
  std::uint64_t taken =
      fill(f.in, f.text + head_room, stored, end_flag, comment_count, parens);
  f.end = head_room + stored;
  return taken;
}

void write_out(file_rec& output, const char* p, std::size_t n) {
  if (n > 0 && std::fwrite(p, 1, n, output.stream) != n) write_failed(output);
}

// Everything goes through the output buffer and out in whole buffers, so
// that the writes stay aligned to the file's pages, which costs the system
// least.
void put(fast_conversion& f, file_rec& output, const char* p, std::size_t n) {
  while (n > 0) {
    std::size_t k = std::min(n, out_size - f.out_used);
    std::memcpy(f.out + f.out_used, p, k);
    f.out_used += k;
    p += k;
    n -= k;
    if (f.out_used == out_size) {
      write_out(output, f.out, out_size);
      f.out_used = 0;
    }
  }
}

// Puts out the records taken up to end, then CR LF when the last of them
// does not end with the text's own CR LF.
void put_records(fast_conversion& f, file_rec& output, std::size_t end,
                 bool add_line_end) {
  put(f, output, f.text + f.span, end - f.span);
  f.span = end;
  if (add_line_end) put(f, output, "\r\n", 2);
}

}  // namespace

int fast_allow_wide_vectors(int allow) {
#if RUVEK_BYTE_VECTORS
  store_until_percent = pick_store(allow);
  return store_until_percent != store_until_percent_16;
#else
  (void)allow;
  return 0;
#endif
}

int fast_prepare(fast_conversion& f) {
  if (f.storage) return 1;
  const std::size_t size = text_size + block_size + slack + out_size;
  f.storage.reset(new (std::nothrow) char[size]);
  if (!f.storage) return 0;
  std::memset(f.storage.get(), 0, size);
  f.text = f.storage.get();
  f.in.block = f.text + text_size;
  f.out = f.in.block + block_size + slack;
  fast_start_file(f);
  return 1;
}

void fast_start_file(fast_conversion& f) {
  char* block = f.in.block;
  f.in = fast_input{};
  f.in.block = block;
  f.span = f.start = f.end = head_room;
  f.out_used = 0;
}

std::uint64_t fast_first_fill(fast_conversion& f, std::FILE* in, int& end_flag,
                              std::int64_t& comment_count, paren_state& parens) {
  return fill_after_rest(f, in, end_flag, comment_count, parens);
}

void fast_top_up(fast_conversion& f, std::FILE* in, int notice, int& end_flag,
                 std::int64_t& comment_count, paren_state& parens) {
  comment_count = 0;
  while (f.end - f.start < record_width) {
    // The file buffer is used up.
    if (f.in.at_end || f.in.failed) {
      end_flag = 1;
      return;
    }
    if (notice) show_reading_notice();
    std::int64_t dropped = 0;
    std::uint64_t taken = fill_after_rest(f, in, end_flag, dropped, parens);
    if (notice) clear_reading_notice();
    comment_count += dropped;
    if (end_flag || taken == 0) return;
  }
}

namespace {

// Any record but a line of fewer than 80 characters ending in CR LF within
// the text: lone CRs, the CR LF look-ahead into the input, the end of the
// text, and the cut of 80 characters. Returns where the next record begins.
std::size_t emit_other_record(fast_conversion& f, file_rec& output,
                              std::size_t a, run_counters& n,
                              const paren_state& parens, int& end_of_text,
                              bool& looked_into_input) {
  char* const t = f.text;
  const std::size_t end = f.end;
  const std::size_t limit = a + std::min(end - a, record_width);
  std::size_t x = a;  // the CR of the line end, or limit
  bool line_end = false, lf_from_input = false;
  while (x < limit) {
    const void* cr = std::memchr(t + x, '\r', limit - x);
    if (!cr) {
      x = limit;
      break;
    }
    x = static_cast<std::size_t>(static_cast<const char*>(cr) - t);
    if (x + 1 < end) {
      line_end = t[x + 1] == '\n';
    } else {
      // The CR is the last character of the line buffer and the file
      // buffer is used up.
      looked_into_input = true;
      line_end = lf_from_input = take_lf_from_input(f.in, parens, n.char_count);
    }
    if (line_end) break;
    t[x++] = ' ';  // a lone CR
  }

  if (line_end) {
    n.char_count += static_cast<std::int64_t>(x - a) + 2;
    ++n.in_lines;
    if (!lf_from_input) return x + 2;
    put_records(f, output, x, true);
    f.span = end;  // past the CR
    return end;
  }
  if (limit - a < record_width) {
    // The end of the buffered text ends the record and counts as a line.
    n.char_count += static_cast<std::int64_t>(limit - a);
    ++n.in_lines;
    end_of_text = 1;
    put_records(f, output, limit, true);
    return limit;
  }
  // 80 characters: cut after the last non-blank (at position 2 or later)
  // that a blank follows.
  std::size_t p = record_width;
  while (p > 1 && t[a + p - 1] != ' ') --p;
  while (p > 1 && t[a + p - 1] == ' ') --p;
  if (p == 1) {
    f.start = a;
    fast_write_output(f, output);
    break_error(t + a, n.in_lines, output);
  }
  n.char_count += static_cast<std::int64_t>(p);
  put_records(f, output, a + p, true);
  return a + p;
}

}  // namespace

void fast_emit_records(fast_conversion& f, file_rec& output,
                       run_counters& counts, int& end_of_text,
                       const paren_state& parens) {
  const char* const t = f.text;
  const std::size_t end = f.end;
  std::size_t a = f.start;
  run_counters n = counts;
  std::int64_t before_row = 50 - n.out_lines % 50;  // records until a row is due
  bool looked_into_input = false;
  end_of_text = 0;
#if RUVEK_CR_BITS
  // The CRs of t[scan, scan + 64), found 64 bytes at a time rather than
  // with a search per line; bytes read past end are never taken.
  std::size_t scan = a;
  std::uint64_t crs = cr_bits(t + scan);
#endif
  for (;;) {
#if RUVEK_CR_BITS
    // Whole windows at once: all the lines that end in one, when each ends
    // in CR LF and is shorter than a record, and neither a progress row nor
    // the last 80 characters of the text fall among them. A window where no
    // line ends is passed over while the line running through it can still
    // end within a record. No CR lies in [a, scan) before or after.
    while (end - scan >= 64 + 2 + record_width) {
      const std::size_t from = a > scan ? a - scan : 0;
      if (from >= 64) break;
      const std::uint64_t m = crs & (~std::uint64_t{0} << from);
      if (m == 0) {
        if (scan + 64 - a >= record_width) break;
      } else {
        const int k = bits_set(m);
        const std::size_t first = scan + static_cast<std::size_t>(std::countr_zero(m));
        const std::size_t last = scan + 63 - static_cast<std::size_t>(std::countl_zero(m));
        if (k >= before_row || first - a >= record_width ||
            (m & ~byte_bits(t + scan + 1, '\n')) != 0)
          break;
        n.char_count += static_cast<std::int64_t>(last + 2 - a);
        n.in_lines += k;
        n.out_lines += k;
        before_row -= k;
        a = last + 2;
      }
      scan += 64;
      crs = cr_bits(t + scan);
    }
#endif
    // Most records are lines of fewer than 80 characters, CR LF included,
    // and are written as the text holds them.
    const std::size_t limit = a + std::min(end - a, record_width);
    std::size_t x = end;
#if RUVEK_CR_BITS
    for (;;) {
      // a lies before scan + 66: the line before ended in this window.
      std::uint64_t m = a <= scan        ? crs
                        : a - scan < 64 ? crs & (~std::uint64_t{0} << (a - scan))
                                        : 0;
      if (m) {
        std::size_t k = scan + static_cast<std::size_t>(std::countr_zero(m));
        if (k < limit) x = k;
        break;
      }
      if (scan + 64 >= limit) break;
      scan += 64;
      crs = cr_bits(t + scan);
    }
#else
    const void* cr = std::memchr(t + a, '\r', limit - a);
    if (cr) x = static_cast<std::size_t>(static_cast<const char*>(cr) - t);
#endif
    if (x + 1 < end && t[x + 1] == '\n') {
      n.char_count += static_cast<std::int64_t>(x - a) + 2;
      ++n.in_lines;
      a = x + 2;
    } else {
      a = emit_other_record(f, output, a, n, parens, end_of_text,
                            looked_into_input);
#if RUVEK_CR_BITS
      // It may have turned lone CRs into blanks.
      scan = a;
      crs = cr_bits(t + scan);
#endif
    }
    ++n.out_lines;
    if (end_of_text || looked_into_input || end - a < record_width) {
      // The text is about to be refilled, the file has ended, or the look
      // into the input met an error.
      put_records(f, output, a, false);
      break;
    }
    if (--before_row == 0) break;
  }
  f.start = a;
  counts = n;
}

void fast_write_output(fast_conversion& f, file_rec& output) {
  put_records(f, output, f.start, false);
  write_out(output, f.out, f.out_used);
  f.out_used = 0;
}
