#include "cut/record_cut.h"

#include <cstring>

#include "scan/ps_scanner.h"

namespace {

// Whether the record may be cut after its first p characters (1 to r.window - 1),
// and what the cut adds. The class of the character after the cut decides.
cut_kind cut_at(const record_text& r, std::size_t p) {
  unsigned char k = r.cls[p];
  if (k & psc_glued) return cut_none;
  switch (psc_kind_of(k)) {
    case psc_string:
      return p < r.window - 1 ? cut_string : cut_none;  // room for '\'
    case psc_comment:
      return p > 1 ? cut_comment : cut_none;  // past the "%" it is given
    case psc_dsc:
      return p > 3 ? cut_dsc : cut_none;  // past "%%+"
    default:
      return cut_bare;
  }
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

bool is_hex_code(char c, unsigned char cls) {
  return is_hex_digit(c) && cls == psc_code;
}

// White space, a '%' that begins a comment, which a line end ends, or the
// '>' that ends the data of an ASCIIHexDecode filter (R writes its raster
// images so, in lines of 30 000 digits).
bool ends_run(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '%' ||
         c == '>';
}

// Counts the hex digits of program text that go on after the record, up to
// limit; at_white receives whether ends_run ends them (or the count reached
// limit, or the input ended).
std::size_t hex_digits_after(const text_after& t, std::size_t limit, bool& at_white) {
  std::size_t n = 0;
  at_white = true;
  for (int piece = 0; piece < 2; ++piece) {
    for (std::size_t i = 0; i < t.len[piece]; ++i) {
      if (n >= limit) return n;
      unsigned char k = t.cls[piece] ? t.cls[piece][i] : static_cast<unsigned char>(psc_code);
      if (!is_hex_code(t.text[piece][i], k)) {
        at_white = ends_run(t.text[piece][i]);
        return n;
      }
      ++n;
    }
  }
  if (n >= limit || !t.input) return n;
  const unsigned char* bytes = nullptr;
  std::size_t got = t.input(t.context, limit - n, &bytes);
  if (RUVEK_NEVER(got > limit - n)) got = limit - n;
  for (std::size_t i = 0; i < got; ++i) {
    char c = static_cast<char>(bytes[i]);
    if (!is_hex_digit(c)) {
      at_white = ends_run(c);
      return n;
    }
    ++n;
  }
  return n;
}

// Whether the record ends inside a run of a window or more hex digits standing
// between white space (or ended by '>').
bool inside_hex_run(const record_text& r, bool front_line_start,
                    const text_after& after) {
  const std::size_t w = r.window;
  std::size_t start = w;  // the run's first position in the record
  while (start > 0 && is_hex_code(r.ch[start - 1], r.cls[start - 1])) --start;
  if (start == w) return false;
  if (start == 0 ? !front_line_start : r.ch[start - 1] != ' ') return false;
  // Its end is looked for a little way on; a longer run is taken as data.
  bool at_white = false;
  std::size_t more = hex_digits_after(after, hex_run_look, at_white);
  return w - start + more >= w && at_white;
}

// Outside the blank cut: a place where a line end changes nothing.
bool harmless_cut(const record_text& r, std::size_t p) {
  switch (psc_kind_of(r.cls[p])) {
    case psc_code: {
      char before = r.ch[p - 1], after = r.ch[p];
      return std::memchr("/([{<", after, 5) || std::memchr(")]}>", before, 4) ||
             (before == ' ' && after == ' ');
    }
    default:
      return true;  // in hex, ASCII85, string or comment text
  }
}

// The record as every cut assumes it: a width a record may have, and its
// characters all there.
bool within_limits(const record_text& r) {
  return r.window >= 2 && r.window <= max_window && r.len >= r.window && r.len <= r.window + 1;
}

}  // namespace

cut_choice choose_cut(const record_text& r, bool front_line_start,
                      const text_after& after) {
  cut_choice c;
  if (!RUVEK_ALWAYS(within_limits(r))) return c;
  for (std::size_t p = r.window - 1; p >= 2; --p) {
    if (r.ch[p - 1] == ' ' || r.ch[p] != ' ') continue;
    if ((c.kind = cut_at(r, p)) != cut_none) {
      c.keep = p;
      return c;
    }
  }
  if (inside_hex_run(r, front_line_start, after)) {
    c.keep = r.window - 1;
    c.kind = cut_bare;
    c.hex_run = true;
    return c;
  }
  for (std::size_t p = r.window - 1; p >= 1; --p) {
    if ((c.kind = cut_at(r, p)) != cut_none && harmless_cut(r, p)) {
      c.keep = p;
      return c;
    }
  }
  c.kind = cut_none;
  return c;
}

