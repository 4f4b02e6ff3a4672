#include "records/fast_records.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "records/byte_vectors.h"
#include "records/fast_layout.h"
#include "records/record_breaker.h"

namespace {

using fast_layout::out_size;

void write_out(file_rec& output, const char* p, std::size_t n) {
  if (n > 0 && std::fwrite(p, 1, n, output.stream) != n) write_failed(output);
}

// Everything goes through the output buffer and out in whole buffers, so
// that the writes stay aligned to the file's pages, which costs the system
// least.
void put(fast_text& f, file_rec& output, const char* p, std::size_t n) {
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
void put_records(fast_text& f, file_rec& output, std::size_t end,
                 bool add_line_end) {
  put(f, output, f.text + f.span, end - f.span);
  f.span = end;
  if (add_line_end) put(f, output, "\r\n", 2);
}

// Any record but a line of fewer than 80 characters ending in CR LF within
// the text: lone CRs, the CR LF look-ahead into the input, the end of the
// text, and the cut of 80 characters. Returns where the next record begins.
std::size_t emit_other_record(fast_text& f, fast_input& in, file_rec& output,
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
      line_end = lf_from_input = take_lf_from_input(in, parens, n.char_count);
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
    write_fast_records(f, output);
    break_error(t + a, n.in_lines, output);
  }
  n.char_count += static_cast<std::int64_t>(p);
  put_records(f, output, a + p, true);
  return a + p;
}

}  // namespace

void emit_fast_records(fast_text& f, fast_input& in, file_rec& output,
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
  using namespace byte_vectors;
  static_assert(fast_layout::cr_scan_width == 64);
  // The CRs of t[scan, scan + 64), found 64 bytes at a time rather than
  // with a search per line; bytes read past end are never taken. Those
  // reads may run into the input block (see fast_layout.h).
  std::size_t scan = a;
  std::uint64_t crs = byte_bits(t + scan, '\r');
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
      crs = byte_bits(t + scan, '\r');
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
      crs = byte_bits(t + scan, '\r');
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
      a = emit_other_record(f, in, output, a, n, parens, end_of_text,
                            looked_into_input);
#if RUVEK_CR_BITS
      // It may have turned lone CRs into blanks.
      scan = a;
      crs = byte_bits(t + scan, '\r');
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

void write_fast_records(fast_text& f, file_rec& output) {
  put_records(f, output, f.start, false);
  write_out(output, f.out, f.out_used);
  f.out_used = 0;
}
