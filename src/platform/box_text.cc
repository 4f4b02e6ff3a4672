/*
 * Turns box-drawing bytes of code page 437 into what the console takes: UTF-8 sequences when
 * console_is_utf8 holds, otherwise the same bytes. box_run and closing_line build their text
 * through box_text.
 */
#include "platform/box_text.h"

#include "platform/console_charset.h"

namespace {

const char* utf8_of(unsigned char c) {
  switch (c) {
    case 0xC9: return "\u2554";
    case 0xCD: return "\u2550";
    case 0xBB: return "\u2557";
    case 0xBA: return "\u2551";
    case 0xC8: return "\u255A";
    case 0xBC: return "\u255D";
    case 0xCC: return "\u2560";
    case 0xCA: return "\u2569";
    case 0xD1: return "\u2564";
    case 0xCF: return "\u2567";
    case 0xB3: return "\u2502";
    default: return nullptr;
  }
}

}  // namespace

std::string box_text(std::string_view cp437) {
  if (!console_is_utf8()) return std::string(cp437);
  std::string out;
  out.reserve(cp437.size() * 3);
  for (char c : cp437) {
    // Without the cast, a signed char would make 0xC9 negative and no case would match.
    if (const char* u = utf8_of(static_cast<unsigned char>(c)))
      out += u;
    else
      out += c;
  }
  return out;
}

std::string box_run(char cp437, int n) {
  // A negative n counts as zero and gives an empty string.
  return box_text(std::string(n > 0 ? n : 0, cp437));
}

std::string closing_line() {
  std::string line(1, '\n');
  line += box_text(std::string(1, box::bottom_left));
  line += box_run(box::horizontal, 59);
  line += box_text(std::string(1, box::bottom_right));
  line += '\n';
  return line;
}
