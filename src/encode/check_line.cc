/*
 * Writes a length and CRC as comment records and reads them back from the joined pieces.
 * check_records cuts what check_text formats; match_check moves one position through word, number,
 * word and CRC, and answers part wherever the text stops early. The two words must stay the same
 * as the format string in check_text.
 */
#include "encode/check_line.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::string_view check_word = "ruvek-check: ";
constexpr std::string_view crc_word = " bytes, crc32 ";

// Matches the literal word at text[at...]: true when text matches it as
// far as text goes; whole tells whether text held all of it.
bool match_word(std::string_view text, std::size_t& at, std::string_view word, bool& whole) {
  const std::size_t n = std::min(word.size(), text.size() - at);
  if (text.substr(at, n) != word.substr(0, n)) return false;
  at += n;
  whole = n == word.size();
  return true;
}

// Lower case only, as check_text prints the CRC; a capital makes the check broken.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string check_text(const check_values& v) {
  char text[80];
  std::snprintf(text, sizeof text, "ruvek-check: %llu bytes, crc32 %08lx",
                static_cast<unsigned long long>(v.length),
                static_cast<unsigned long>(v.crc));
  return text;
}

int check_records(const check_values& v, std::size_t width, std::string& out) {
  const std::string text = check_text(v);
  // The '%' takes one column. At least 1 is left, so that every piece moves the loop on.
  const std::size_t room = width > 1 ? width - 1 : 1;
  int records = 0;
  for (std::size_t at = 0; at < text.size(); ++records) {
    std::size_t n = std::min(room, text.size() - at);
    if (at + n < text.size()) {
      // The blank goes to the next piece: a record's last blanks may be
      // padding that a record system adds or takes away.
      const std::size_t blank = text.rfind(' ', at + n);
      // A blank at the very start of a piece is not a cut, or the piece would be empty. At width
      // 20 the records are "%ruvek-check: 1646", "% bytes, crc32" and "% 1a2b3c4d".
      if (blank != std::string::npos && blank > at) n = blank - at;
    }
    out += '%';
    out.append(text, at, n);
    out += "\r\n";
    at += n;
  }
  return records;
}

bool begins_check(std::string_view text) {
  // The blank after the colon is not asked for, since the first record may be cut just before it.
  return text.substr(0, 13) == "%ruvek-check:";
}

check_match match_check(std::string_view joined, check_values& v) {
  std::size_t at = 0;
  bool whole = false;
  if (!match_word(joined, at, check_word, whole)) return check_match::broken;
  if (!whole) return check_match::part;
  std::uint64_t length = 0;
  const std::size_t digits_at = at;
  for (; at < joined.size() && joined[at] >= '0' && joined[at] <= '9'; ++at) {
    const auto digit = static_cast<std::uint64_t>(joined[at] - '0');
    // Tested before multiplying, so length never wraps: 18446744073709551615 is taken, and one
    // more is broken.
    if (length > (UINT64_MAX - digit) / 10) return check_match::broken;
    length = length * 10 + digit;
  }
  // Comes before the test for no digits: text that ends here may go on in the next piece.
  if (at == joined.size()) return check_match::part;
  if (at == digits_at) return check_match::broken;
  if (!match_word(joined, at, crc_word, whole)) return check_match::broken;
  if (!whole) return check_match::part;
  std::uint32_t crc = 0;
  const std::size_t crc_at = at;
  for (; at < joined.size(); ++at) {
    const int d = hex_digit(joined[at]);
    if (d < 0 || at - crc_at >= 8) return check_match::broken;
    crc = crc << 4 | static_cast<std::uint32_t>(d);
  }
  if (at - crc_at < 8) return check_match::part;
  v.length = length;
  v.crc = crc;
  return check_match::whole;
}
