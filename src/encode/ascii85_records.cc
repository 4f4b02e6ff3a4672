#include "encode/ascii85_records.h"

#include <algorithm>
#include <cstring>

#include "encode/ascii85_wide.h"
#include "common/fast_form.h"
#include "support/checks.h"

namespace {

// The five characters of a group's value, most significant first: two
// chains of divisions rather than one of four.
void group_chars(std::uint32_t v, char* c) {
  const std::uint32_t high = v / (85 * 85), low = v % (85 * 85);
  const std::uint32_t top = high / (85 * 85), mid = high % (85 * 85);
  c[0] = static_cast<char>('!' + top);
  c[1] = static_cast<char>('!' + mid / 85);
  c[2] = static_cast<char>('!' + mid % 85);
  c[3] = static_cast<char>('!' + low / 85);
  c[4] = static_cast<char>('!' + low % 85);
}

std::uint32_t group_value(const unsigned char* b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
         (std::uint32_t{b[2]} << 8) | b[3];
}

// Writes n characters, ending records at the width: a record's CR LF
// comes before the first character past it.
char* put_chars(a85_records& w, const char* c, std::size_t n, char* out) {
  while (n > 0) {
    if (w.column == w.width) {
      *out++ = '\r';
      *out++ = '\n';
      ++w.records;
      w.column = 0;
    }
    const std::size_t k = std::min(n, w.width - w.column);
    std::memcpy(out, c, k);
    out += k;
    c += k;
    n -= k;
    w.column += k;
  }
  return out;
}

char* put_group(a85_records& w, const unsigned char* b, char* out) {
  const std::uint32_t v = group_value(b);
  if (v == 0) return put_chars(w, "z", 1, out);
  char c[5];
  group_chars(v, c);
  return put_chars(w, c, 5, out);
}

}  // namespace

std::size_t a85_put_bound(std::size_t n, std::size_t width) {
  // 48 more for the eight groups' stores past their characters.
  const std::size_t chars = (n / 4 + 1) * 5;
  return chars + (chars / width + 2) * 2 + 48;
}

std::size_t a85_put(a85_records& w, const unsigned char* data, std::size_t n,
                    char* out, std::size_t room) {
  if (n == 0) return 0;
  if (RUVEK_NEVER(w.width < 2 || room < a85_put_bound(n, w.width))) return 0;
  char* const start = out;
  std::size_t i = 0;
  if (w.held > 0) {
    // The group begun by the last call first.
    i = std::min(4 - w.held, n);
    std::memcpy(w.group + w.held, data, i);
    w.held += i;
    if (w.held < 4) return 0;
    out = put_group(w, w.group, out);
    w.held = 0;
  }
  if (fast_form_now() == fast_form::avx2) {
    // Eight groups at a time, straight into out, where a record's end
    // falls among them at most once (always, in records of 40 characters
    // or more); a group of four zero bytes one group at a time.
    while (i + 32 <= n) {
      const std::size_t room = w.width - w.column;
      const bool one_end = room >= 40 || 40 - room <= w.width;
      if (!one_end || !a85_eight_groups(data + i, out, room)) {
        out = put_group(w, data + i, out);
        i += 4;
        continue;
      }
      i += 32;
      if (room >= 40) {
        out += 40;
        w.column += 40;
      } else {
        out += 42;
        w.column = 40 - room;
        ++w.records;
      }
    }
  }
  while (i + 4 <= n) {
    // The groups that fit in the record whole, without a look at the
    // column: the record's end is a place in out.
    char* const record_end = out + (w.width - w.column);
    char* const record_start = out;
    for (; i + 4 <= n && out + 5 <= record_end; i += 4) {
      const std::uint32_t v = group_value(data + i);
      if (v == 0) {
        *out++ = 'z';
        continue;
      }
      group_chars(v, out);
      out += 5;
    }
    w.column += static_cast<std::size_t>(out - record_start);
    // The group that meets the record's end, a character at a time.
    if (i + 4 <= n) {
      out = put_group(w, data + i, out);
      i += 4;
    }
  }
  w.held = n - i;
  std::memcpy(w.group, data + i, w.held);
  RUVEK_ASSERT(static_cast<std::size_t>(out - start) <= room);
  return static_cast<std::size_t>(out - start);
}

std::size_t a85_finish(a85_records& w, char* out, std::size_t room) {
  if (RUVEK_NEVER(w.width < 2 || room < a85_finish_bound)) return 0;
  char* const start = out;
  if (w.held > 0) {
    // A short group of k bytes: the first k + 1 characters of the group
    // padded with zero bytes (never "z").
    unsigned char b[4] = {};
    std::memcpy(b, w.group, w.held);
    char c[5];
    group_chars(group_value(b), c);
    out = put_chars(w, c, w.held + 1, out);
    w.held = 0;
  }
  if (w.column + 2 > w.width) {
    *out++ = '\r';
    *out++ = '\n';
    ++w.records;
    w.column = 0;
  }
  out = put_chars(w, "~>", 2, out);
  *out++ = '\r';
  *out++ = '\n';
  ++w.records;
  w.column = 0;
  return static_cast<std::size_t>(out - start);
}
