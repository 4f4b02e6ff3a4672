// The check an encoding carries after its data: the length and CRC-32 of
// the bytes encoded, in a comment line of its own ("%ruvek-check: 1646
// bytes, crc32 1a2b3c4d") that every interpreter passes over, so that
// --decode can tell damaged or lost data from good.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct check_values {
  std::uint64_t length = 0;
  std::uint32_t crc = 0;
};

// The check's text, without the '%' that makes it a comment.
std::string check_text(const check_values& v);

// Appends the check's records (each ended by CR LF) at the width (2 or
// more): "%" and the text, and where it is longer than the width, the
// rest in records of "%" and its next piece, cut before a blank where one
// is. Returns the records appended.
int check_records(const check_values& v, std::size_t width, std::string& out);

// Whether the first record of a check begins text (a comment, from its '%').
bool begins_check(std::string_view text);

// How the pieces of a check read so far (their texts after the '%',
// joined) match its form.
enum class check_match { whole, part, broken };
check_match match_check(std::string_view joined, check_values& v);
