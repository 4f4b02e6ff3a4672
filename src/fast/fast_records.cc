#include "fast/fast_records.h"

#include <algorithm>
#include <cassert>
#include <bit>
#include <cstdint>
#include <cstring>

#include "common/byte_vectors.h"
#include "common/fast_form.h"
#include "fast/fast_layout.h"
#include "cut/record_cut.h"

namespace {

using fast_layout::out_size;

// Hands the current buffer to the writer. A failed write of an earlier one
// is noted here, once the writer has let go of the stream; after it nothing
// more is handed over.
void write_out(fast_text& f, file_rec& output) {
  if (f.out_used > 0 && !f.write_failed &&
      !writer_hand_over(f.writer, output.stream, f.out_used, output.write_back)) {
    f.write_errno = f.writer.error;
    f.write_failed = true;
    writer_drain(f.writer);
  }
  f.out_used = 0;
}

// Everything goes through the output buffers and out in whole buffers, so
// that the writes stay aligned to the file's pages, which costs the system
// least.
void put(fast_text& f, file_rec& output, const char* p, std::size_t n) {
  while (n > 0) {
    std::size_t k = std::min(n, out_size - f.out_used);
    std::memcpy(f.writer.current + f.out_used, p, k);
    f.out_used += k;
    p += k;
    n -= k;
    if (f.out_used == out_size) write_out(f, output);
  }
}

// Puts out the records taken up to end, as the text holds them.
void put_records(fast_text& f, file_rec& output, std::size_t end) {
  put(f, output, f.text + f.span, end - f.span);
  f.span = end;
}

// The input to come, for the cut's look past the text.
std::size_t read_ahead(void* context, std::size_t n, const unsigned char** bytes) {
  return fast_peek_input(*static_cast<fast_input*>(context), n, bytes);
}

// The LF of a CR that ends the text, looked for in the input as the
// reference path's look does: the next byte a fill would store is taken
// when it is an LF, else stored after the text (end grows by one).
bool take_lf_after_text(fast_text& f, fast_input& in, ps_scan& s,
                        std::int64_t& char_count) {
  int c = 0;
  std::int64_t dropped = 0;
  int k = fast_next_stored(in, s, c, dropped);
  char_count += dropped;
  if (k < 0) return false;
  if (c == '\n') return true;
  // The byte after the text goes into the fill's last place (fast_layout.h).
  assert(f.end < fast_layout::head_room + fast_layout::fill_room);
  f.end += store_stepped(in, f.text + f.end, f.cls + f.end, c, k);
  return false;
}

// Any record but a line shorter than the window that ends in a CR LF
// within the text with no tab before it: emit_record over the text from a.
// clean_window: the window's characters from a hold no CR, LF or tab and
// none that a cut added, so they are the record as they stand. Returns
// where the next record begins.
// A break error or a failed write sets error (or f.write_failed).
std::size_t emit_other_record(fast_text& f, fast_input& in, ps_scan& s,
                              file_rec& output, std::size_t a, run_counters& n,
                              int& end_of_text, bool& looked_into_input,
                              bool clean_window, conversion_error& error) {
  char* const t = f.text;
  unsigned char* const cl = f.cls;
  const std::size_t end = f.end;  // the text as the record begins
  record_text r;
  r.window = f.window;
  std::size_t pos = a;
  int line_end = 0;
  if (clean_window) {
    std::memcpy(r.ch, t + a, r.window);
    std::memcpy(r.cls, cl + a, r.window);
    r.len = r.window;
    pos = a + r.window;
    n.char_count += static_cast<std::int64_t>(r.window);
  }
  take_record_text(r, t, cl, pos, end, n, line_end, end_of_text, [&] {
    looked_into_input = true;
    return take_lf_after_text(f, in, s, n.char_count);
  });
  // Within its window, with one more for a string's tab written as \t.
  assert(r.len <= r.window + 1 && pos <= f.end);

  std::size_t keep = r.len;
  cut_choice cut;
  if (r.len >= r.window) {
    text_after after;
    after.text[0] = t + pos;
    after.cls[0] = cl + pos;
    after.len[0] = f.end - pos;
    after.input = read_ahead;
    after.context = &in;
    cut = choose_cut(r, f.front_line_start, after);
    if (cut.kind == cut_none) {
      // The records before it are written first.
      f.start = a;
      if (write_fast_records(f, output)) break_found(error, r.ch, r.window, n.in_lines);
      return a;
    }
    keep = cut.keep;
    for (std::size_t i = keep; i < r.len; ++i)
      if (!(r.cls[i] & psc_added)) --n.char_count;
  }

  put_records(f, output, a);
  put(f, output, r.ch, keep);
  if (cut.kind == cut_string) put(f, output, "\\", 1);
  put(f, output, "\r\n", 2);

  // The pushed-back characters (after the continuation of a comment), in
  // front of the text after the last one taken: they take no more room
  // than the record took, less at most the few a comment's continuation
  // and the tabs in a string add, which the head room in front of a fill
  // allows for.
  const char* prefix = cut.kind == cut_dsc ? "%%+" : cut.kind == cut_comment ? "%" : "";
  const unsigned char prefix_cls =
      static_cast<unsigned char>((cut.kind == cut_dsc ? psc_dsc : psc_comment) | psc_added);
  const std::size_t prefix_len = std::strlen(prefix);
  const std::size_t pushed = prefix_len + (r.len - keep);
  // What is pushed back stays in the text, in front of where it left off.
  assert(pushed <= pos);
  const std::size_t next = pos - pushed;
  std::memcpy(t + next, prefix, prefix_len);
  std::memset(cl + next, prefix_cls, prefix_len);
  std::memcpy(t + next + prefix_len, r.ch + keep, r.len - keep);
  std::memcpy(cl + next + prefix_len, r.cls + keep, r.len - keep);
  f.span = next;
  f.front_line_start = line_end || cut.hex_run;
  for (std::size_t i = next; i < pos; ++i)
    if (cl[i] & psc_added) f.added_until = pos;
  return next;
}

#if RUVEK_SSE2_FORM
using namespace byte_vectors;
// Bit k set when the class s[k] has the flag.
template <class V>
RUVEK_VECTOR_INLINE std::uint64_t flag_bits(const unsigned char* s, unsigned char flag) {
  std::uint64_t bits = 0;
  for (std::size_t j = 0; j < 64; j += sizeof(V)) {
    const V v = load<V>(reinterpret_cast<const char*>(s) + j);
    bits |= mask_bits(lanes_equal(V(v & flag), flag)) << j;
  }
  return bits;
}
// The CRs, and the tabs when the text may hold one (only a string keeps
// one).
template <class V>
RUVEK_VECTOR_INLINE std::uint64_t event_bits(const char* s, bool tabs) {
  return tabs ? byte_bits<V>(s, '\r') | byte_bits<V>(s, '\t') : byte_bits<V>(s, '\r');
}

// Among the bits of event_bits, those of a CR that an LF follows: without
// tabs every bit there is a CR, and the LFs suffice.
template <class V>
RUVEK_VECTOR_INLINE std::uint64_t crlf_bits(const char* s, bool tabs) {
  const std::uint64_t lf_after = byte_bits<V>(s + 1, '\n');
  return tabs ? byte_bits<V>(s, '\r') & lf_after : lf_after;
}

// The bits set: the processor's count where the wide form may use it.
template <class V>
RUVEK_VECTOR_INLINE int count_bits(std::uint64_t x) {
  if constexpr (sizeof(V) == 32)
    return std::popcount(x);
  else
    return bits_set(x);
}
#endif

// Where the emission stands: the next record's start a, the counts, the
// records until a row is due, and the CRs and tabs (events) of
// t[scan, scan + 64), found 64 bytes at a time rather than with a search
// per line; bytes read past the end are never taken.
struct emit_place {
  std::size_t a = 0;
  run_counters n;
  std::int64_t before_row = 0;
  std::size_t scan = 0;
  std::uint64_t events = 0;
};

#if RUVEK_SSE2_FORM
// Whole windows at once: all the lines that end in one, when each ends in
// CR LF and is shorter than a record, no tab lies among them, and neither
// a progress row nor the text's last window of characters (tail before
// end) fall among them. A window where no line ends is passed over while
// the line running through it can still end within a record. No CR or tab
// lies in [a, scan) before or after. Only the first line of a window may
// be as long as a record may be; a window of fewer characters has every
// line checked on its own.
template <class V>
RUVEK_VECTOR_INLINE void take_whole_windows(fast_text& f, const fast_input& in,
                                            emit_place& p, std::size_t end,
                                            std::size_t tail, bool tabs) {
  const char* const t = f.text;
  while (p.a >= f.added_until && end - p.scan >= 64 + 2 + tail) {
    const std::size_t from = p.a > p.scan ? p.a - p.scan : 0;
    if (from >= 64) break;
    const std::uint64_t m = p.events & (~std::uint64_t{0} << from);
    if (m == 0) {
      if (p.scan + 64 - p.a >= f.window) break;
    } else {
      const int k = count_bits<V>(m);
      const std::size_t first = p.scan + static_cast<std::size_t>(std::countr_zero(m));
      const std::size_t last = p.scan + 63 - static_cast<std::size_t>(std::countl_zero(m));
      if (k >= p.before_row || first - p.a >= f.window ||
          (m & ~crlf_bits<V>(t + p.scan, tabs)) != 0)
        break;
      const int added =
          in.stored_added ? count_bits<V>(m & flag_bits<V>(f.cls + p.scan, psc_added)) : 0;
      p.n.char_count += static_cast<std::int64_t>(last + 2 - p.a) - added;
      p.n.in_lines += k;
      p.n.out_lines += k;
      p.before_row -= k;
      p.a = last + 2;
      f.front_line_start = 1;
    }
    p.scan += 64;
    p.events = event_bits<V>(t + p.scan, tabs);
  }
}
#endif

// The first CR or tab in [a, limit), or end when there is none, from the
// window's events (moving on by whole windows) or one byte at a time.
template <class V>
RUVEK_VECTOR_INLINE std::size_t next_event(const fast_text& f, emit_place& p,
                                           std::size_t limit, std::size_t end,
                                           [[maybe_unused]] bool tabs) {
  const char* const t = f.text;
  if constexpr (sizeof(V) > 1) {
    for (;;) {
      // a lies before scan + 66: the line before ended in this window.
      const std::uint64_t m = p.a <= p.scan        ? p.events
                              : p.a - p.scan < 64 ? p.events & (~std::uint64_t{0} << (p.a - p.scan))
                                                  : 0;
      if (m) {
        const std::size_t k = p.scan + static_cast<std::size_t>(std::countr_zero(m));
        return k < limit ? k : end;
      }
      if (p.scan + 64 >= limit) return end;
      p.scan += 64;
      p.events = event_bits<V>(t + p.scan, tabs);
    }
  } else {
    for (std::size_t i = p.a; i < limit; ++i)
      if (t[i] == '\r' || t[i] == '\t') return i;
    return end;
  }
}

// emit_fast_records, with the text's masks made sizeof(V) bytes at a time,
// or one byte at a time for V of one byte.
template <class V>
RUVEK_VECTOR_INLINE void emit_with(fast_text& f, fast_input& in, ps_scan& s,
                                 file_rec& output, run_counters& counts,
                                 int& end_of_text, conversion_error& error) {
  const char* const t = f.text;
  const unsigned char* const cl = f.cls;
  emit_place p;
  p.a = p.scan = f.start;
  p.n = counts;
  p.before_row = 50 - p.n.out_lines % 50;  // records until a row is due
  bool looked_into_input = false;
  end_of_text = 0;
  constexpr bool vectors = sizeof(V) > 1;
  static_assert(fast_layout::cr_scan_width == 64);
  const bool tabs = in.stored_tab;
  // The text past the windows: a record window's characters, or twice as many
  // bytes where added CRs may stand among them.
  [[maybe_unused]] const std::size_t tail = (in.stored_added ? 2 : 1) * f.window;
  if constexpr (vectors) p.events = event_bits<V>(t + p.scan, tabs);
  [[maybe_unused]] const bool wide_window = f.window > fast_layout::cr_scan_width;
  for (;;) {
    // The end of the text as this record begins (a look into the input
    // may add a byte to it).
    const std::size_t end = f.end;
    if constexpr (vectors) {
      if (wide_window) take_whole_windows<V>(f, in, p, end, tail, tabs);
    }
    // Most records are lines shorter than the window, CR LF included,
    // and are written as the text holds them.
    const std::size_t limit = p.a + std::min(end - p.a, f.window);
    const std::size_t x = next_event<V>(f, p, limit, end, tabs);
    assert(p.a <= end && (x == end || x - p.a < f.window));
    if (x + 1 < end && t[x] == '\r' && t[x + 1] == '\n' && p.a >= f.added_until) {
      p.n.char_count += static_cast<std::int64_t>(x - p.a) + 2 - ((cl[x] & psc_added) ? 1 : 0);
      ++p.n.in_lines;
      p.a = x + 2;
      f.front_line_start = 1;
    } else {
      const bool clean_window =
          x >= limit && limit - p.a == f.window && p.a >= f.added_until;
      p.a = emit_other_record(f, in, s, output, p.a, p.n, end_of_text,
                              looked_into_input, clean_window, error);
      if (error.kind != conversion_ok || f.write_failed) break;
      // What it pushed back lies in front of where it left off.
      if constexpr (vectors) {
        p.scan = p.a;
        p.events = event_bits<V>(t + p.scan, tabs);
      }
    }
    ++p.n.out_lines;
    if (end_of_text || looked_into_input || waiting_length(f, in, p.a) < f.window) {
      // The text is about to be refilled, the file has ended, or the look
      // into the input met an error.
      put_records(f, output, p.a);
      break;
    }
    if (--p.before_row == 0) break;
  }
  f.start = p.a;
  counts = p.n;
}

void emit_bytes(fast_text& f, fast_input& in, ps_scan& s, file_rec& output,
                run_counters& counts, int& end_of_text, conversion_error& error) {
  emit_with<char>(f, in, s, output, counts, end_of_text, error);
}

#if RUVEK_SSE2_FORM
void emit_16(fast_text& f, fast_input& in, ps_scan& s, file_rec& output,
             run_counters& counts, int& end_of_text, conversion_error& error) {
  emit_with<bytes16>(f, in, s, output, counts, end_of_text, error);
}
#endif

#if RUVEK_AVX2_FORM
__attribute__((target("avx2,popcnt"))) void emit_32(fast_text& f, fast_input& in,
                                                    ps_scan& s, file_rec& output,
                                                    run_counters& counts,
                                                    int& end_of_text,
                                                    conversion_error& error) {
  emit_with<bytes32>(f, in, s, output, counts, end_of_text, error);
}
#endif

}  // namespace

bool emit_fast_records(fast_text& f, fast_input& in, ps_scan& s,
                      file_rec& output, run_counters& counts, int& end_of_text,
                      conversion_error& error) {
  switch (fast_form_now()) {
#if RUVEK_AVX2_FORM
    case fast_form::avx2:
      emit_32(f, in, s, output, counts, end_of_text, error);
      break;
#endif
#if RUVEK_SSE2_FORM
    case fast_form::sse2:
      emit_16(f, in, s, output, counts, end_of_text, error);
      break;
#endif
    default:
      emit_bytes(f, in, s, output, counts, end_of_text, error);
  }
  if (f.write_failed) return write_failure(error, f.write_errno);
  return error.kind == conversion_ok;
}

bool write_fast_records(fast_text& f, file_rec& output) {
  put_records(f, output, f.start);
  write_out(f, output);
  if (!f.write_failed && !writer_drain(f.writer)) {
    f.write_errno = f.writer.error;
    f.write_failed = true;
  }
  return !f.write_failed;
}
