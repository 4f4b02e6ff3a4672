/*
 * Rewrites control characters byte by byte, choosing the C1 form by the console's encoding. The
 * caller can name the encoding itself, or let visible_text ask the console.
 */
#include "support/visible_text.h"

#include "platform/console_charset.h"

namespace {

void put_hex(std::string& out, unsigned char c) {
  static const char digits[] = "0123456789ABCDEF";
  out += "\\x";
  out += digits[c >> 4];
  out += digits[c & 15];
}

}  // namespace

std::string visible_text_for(std::string_view text, bool utf8) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      out += '^';
      // Flipping bit 0x40 gives the caret letter: ESC 0x1B becomes 0x5B, "[", and DEL 0x7F becomes
      // 0x3F, "?".
      out += static_cast<char>(c ^ 0x40);
    } else if (utf8 && c == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      put_hex(out, c);
      // The increment consumes the second byte of the pair, which would otherwise be copied raw on
      // the next pass.
      put_hex(out, static_cast<unsigned char>(text[++i]));
    } else if (!utf8 && c >= 0x80 && c <= 0x9F) {
      put_hex(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string visible_text(std::string_view text) {
  return visible_text_for(text, console_is_utf8());
}
