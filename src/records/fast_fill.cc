#include "records/fast_fill.h"

#include <algorithm>

#include "records/byte_vectors.h"
#include "records/fast_layout.h"

namespace {

using fast_layout::block_size;

// One step of the parenthesis rule: the change of depth for c after prev.
inline int paren_step(unsigned char c, unsigned char prev) {
  return prev == '\\' ? 0 : (c == '(') - (c == ')');
}

#if RUVEK_BYTE_VECTORS
using namespace byte_vectors;

// Stores s[0, n) at d up to the first % outside a string literal (depth 0
// there), and returns how many it stored (n when there is none). Tabs are
// stored as blanks, and depth follows each parenthesis whose predecessor
// (prev for s[0]) is not a backslash. s must be readable from s[-1] to
// width bytes past n, d writable to width bytes past n.
template <class V>
RUVEK_VECTOR_INLINE std::size_t store_until_percent_in(const char* s,
                                                       std::size_t n, char* d,
                                                       int prev,
                                                       std::int64_t& depth) {
  constexpr std::size_t width = sizeof(V);
  static_assert(width <= fast_layout::fill_vector_width);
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
// The fill thirty-two bytes at a time on x86-64 processors with AVX2,
// chosen when the program runs.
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

// Index of the first CR or LF in s[0, n), or n; s must be readable to
// comment_scan_width bytes past n.
std::size_t find_line_end(const char* s, std::size_t n) {
#if RUVEK_BYTE_VECTORS
  static_assert(lanes <= fast_layout::comment_scan_width);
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

}  // namespace

int fast_fill_allow_wide(int allow) {
#if RUVEK_BYTE_VECTORS
  store_until_percent = pick_store(allow);
  return store_until_percent != store_until_percent_16;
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

std::uint64_t fast_fill(fast_input& in, char* dest, std::size_t& stored,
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
