#include "records/fast_conversion.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/console_out.h"
#include "records/record_breaker.h"

namespace {

constexpr std::size_t head_room = 128;  // room for the carried line buffer
constexpr std::size_t text_size = head_room + file_buff_size + 64;
constexpr std::size_t block_size = 1 << 16;
constexpr std::size_t out_size = 1 << 17;
constexpr std::size_t word_slack = 8;  // a word read past the end of a block

// Word-at-a-time byte search: eight bytes per step on a little-endian
// machine, one at a time elsewhere.
constexpr bool swar = std::endian::native == std::endian::little;
constexpr std::uint64_t ones = 0x0101010101010101u;
constexpr std::uint64_t highs = 0x8080808080808080u;

constexpr std::uint64_t low7 = ~highs;

// The high bit of each zero byte of v, exactly (no carry crosses a byte).
inline std::uint64_t zero_bytes(std::uint64_t v) {
  return ~(((v & low7) + low7) | v | low7);
}
inline std::uint64_t bytes_equal(std::uint64_t v, unsigned char b) {
  return zero_bytes(v ^ (ones * b));
}
inline std::uint64_t load(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline std::size_t first_byte(std::uint64_t mask) {
  return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
}

// The sum of the eight byte lanes of v.
inline std::uint64_t lane_sum(std::uint64_t v) {
  constexpr std::uint64_t even = 0x00FF00FF00FF00FFu;
  v = (v & even) + ((v >> 8) & even);
  return (v * 0x0001000100010001u) >> 48;
}

// The high bit of each byte of v that is '(' (0x28) or ')' (0x29); x is v
// with those two turned into 0 and 1. Clearing bit 0 leaves only even bytes,
// so the quick zero test is exact here.
inline std::uint64_t paren_bytes(std::uint64_t v, std::uint64_t& x) {
  x = v ^ (ones * '(');
  std::uint64_t y = x & ~ones;
  return (y - ones) & ~y & highs;
}

// The number of '(' less the number of ')' in s[0, n). It reads whole
// words, up to 7 bytes past n.
std::int64_t paren_balance(const char* s, std::size_t n) {
  if constexpr (!swar) {
    std::int64_t balance = 0;
    for (std::size_t i = 0; i < n; ++i) balance += (s[i] == '(') - (s[i] == ')');
    return balance;
  }
  std::int64_t balance = 0;
  std::size_t i = 0;
  while (i < n) {
    // Per-lane counts, added up before a lane can pass 255.
    std::uint64_t parens = 0, closes = 0;
    auto count = [&](std::uint64_t p, std::uint64_t x) {
      parens += p >> 7;
      closes += (p & (x << 7)) >> 7;
    };
    const std::size_t stop = i + std::min<std::size_t>(n - i, 240 * 8);
    for (; stop - i >= 32; i += 32) {
      std::uint64_t x[4], p[4];
      for (int k = 0; k < 4; ++k) p[k] = paren_bytes(load(s + i + 8 * k), x[k]);
      if ((p[0] | p[1] | p[2] | p[3]) == 0) continue;
      for (int k = 0; k < 4; ++k) count(p[k], x[k]);
    }
    for (; i < stop; i += 8) {
      std::uint64_t x;
      std::uint64_t p = paren_bytes(load(s + i), x);
      if (stop - i < 8) p &= (std::uint64_t{1} << (8 * (stop - i))) - 1;
      count(p, x);
    }
    i = stop;
    balance += static_cast<std::int64_t>(lane_sum(parens)) -
               2 * static_cast<std::int64_t>(lane_sum(closes));
  }
  return balance;
}

// Follows the depth over block[r0, r1) of the input, which holds no % and
// no comment; prev is the character stored before block[r0].
void follow_parens(fast_input& in, std::size_t r0, std::size_t r1, int prev,
                   std::int64_t& depth) {
  const char* b = in.block;
  depth += paren_balance(b + r0, r1 - r0);
  // A parenthesis after a backslash does not count.
  if (prev == '\\') depth -= (b[r0] == '(') - (b[r0] == ')');
  if (!in.backslash_known || in.backslash < r0) {
    const void* found = std::memchr(b + r0, '\\', in.end - r0);
    in.backslash = found ? static_cast<const char*>(found) - b : in.end;
    in.backslash_known = true;
  }
  while (in.backslash + 1 < r1) {
    char c = b[in.backslash + 1];
    depth -= (c == '(') - (c == ')');
    std::size_t from = in.backslash + 1;
    const void* found = std::memchr(b + from, '\\', in.end - from);
    in.backslash = found ? static_cast<const char*>(found) - b : in.end;
  }
}

// Index of the first CR or LF in s[0, n), or n.
std::size_t find_line_end(const char* s, std::size_t n) {
  std::size_t i = 0;
  if constexpr (swar) {
    for (; i + 8 <= n; i += 8) {
      std::uint64_t v = load(s + i);
      std::uint64_t m = bytes_equal(v, '\r') | bytes_equal(v, '\n');
      if (m) return i + first_byte(m);
    }
  }
  for (; i < n; ++i)
    if (s[i] == '\r' || s[i] == '\n') return i;
  return n;
}

// Makes the next block of the input current; false when there is none.
// Meeting the end (or an error) sets the flags the one-character reader
// would show at that point.
bool next_block(fast_input& in) {
  if (!in.drained) {
    std::size_t got = std::fread(in.block, 1, block_size, in.stream);
    in.pos = 0;
    in.backslash_known = false;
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
// it is an LF, leaves any other.
bool take_lf_from_input(fast_input& in) {
  if (in.pos == in.end && !next_block(in)) return false;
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
    const void* percent = std::memchr(s, '%', room);
    std::size_t run =
        percent ? static_cast<std::size_t>(static_cast<const char*>(percent) - s)
                : room;
    if (run > 0) {
      std::memcpy(dest + pos, s, run);
      follow_parens(in, in.pos, in.pos + run, prev, parens.depth);
    }
    pos += run;
    count += run;
    in.pos += run;
    if (run > 0) prev = static_cast<unsigned char>(s[run - 1]);
    if (run == room) continue;

    if (parens.depth != 0) {
      // Inside a string literal a % is an ordinary character.
      ++in.pos;
      ++count;
      dest[pos++] = '%';
      prev = '%';
      continue;
    }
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
  for (char* t = dest; (t = static_cast<char*>(std::memchr(t, '\t', dest + pos - t)));)
    *t++ = ' ';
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

// Short pieces are gathered in the output buffer; long ones, such as a
// fill's worth of short lines, go to the stream as they are.
void put(fast_conversion& f, file_rec& output, const char* p, std::size_t n) {
  if (n > out_size - f.out_used || n >= out_size / 4) {
    write_out(output, f.out, f.out_used);
    f.out_used = 0;
    if (n >= out_size / 4) return write_out(output, p, n);
  }
  std::memcpy(f.out + f.out_used, p, n);
  f.out_used += n;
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

int fast_prepare(fast_conversion& f) {
  if (f.storage) return 1;
  const std::size_t size = text_size + block_size + word_slack + out_size;
  f.storage.reset(new (std::nothrow) char[size]);
  if (!f.storage) return 0;
  std::memset(f.storage.get(), 0, size);
  f.text = f.storage.get();
  f.in.block = f.text + text_size;
  f.out = f.in.block + block_size + word_slack;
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
    std::FILE* console = console_out();
    if (notice)
      std::fputs("\r % % % % % Reading input file % % % % %"
                 "                    \r", console);
    std::int64_t dropped = 0;
    std::uint64_t taken = fill_after_rest(f, in, end_flag, dropped, parens);
    if (notice)
      std::fputs("\r                                                           \r",
                 console);
    comment_count += dropped;
    if (end_flag || taken == 0) return;
  }
}

void fast_emit_records(fast_conversion& f, file_rec& output,
                       run_counters& counts, int& end_of_text) {
  char* const t = f.text;
  const std::size_t end = f.end;
  std::size_t a = f.start;
  run_counters n = counts;
  std::int64_t before_row = 50 - n.out_lines % 50;  // records until a row is due
  end_of_text = 0;
  for (;;) {
    const std::size_t limit = a + std::min(end - a, record_width);
    std::size_t x = a;  // the CR of the line end, or limit
    bool line_end = false, lf_from_input = false, looked_into_input = false;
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
        line_end = lf_from_input = take_lf_from_input(f.in);
      }
      if (line_end) break;
      t[x++] = ' ';  // a lone CR
    }

    if (line_end) {
      n.char_count += static_cast<std::int64_t>(x - a) + 2;
      ++n.in_lines;
      if (lf_from_input) {
        put_records(f, output, x, true);
        f.span = a = end;  // past the CR
      } else {
        a = x + 2;
      }
    } else if (limit - a < record_width) {
      // The end of the buffered text ends the record and counts as a line.
      n.char_count += static_cast<std::int64_t>(limit - a);
      ++n.in_lines;
      end_of_text = 1;
      put_records(f, output, limit, true);
      a = limit;
    } else {
      // 80 characters: cut after the last non-blank (at position 2 or
      // later) that a blank follows.
      std::size_t p = record_width;
      while (p > 1 && t[a + p - 1] != ' ') --p;
      while (p > 1 && t[a + p - 1] == ' ') --p;
      if (p == 1) {
        counts = n;
        f.start = a;
        fast_write_output(f, output);
        break_error(t + a, n.in_lines, output);
      }
      n.char_count += static_cast<std::int64_t>(p);
      put_records(f, output, a + p, true);
      a += p;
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
