/*
 * Decodes ASCII85 one character at a time. The unfinished group and a '~' just read stay in the
 * caller's a85_decoder, so either may be split between two calls. A full group is written at its
 * fifth character and a short one when "~>" comes; a fault ends the call with its reason in what.
 */
#include "encode/ascii85_decoder.h"

#include "scan/ps_rules.h"

namespace {

void put_value(std::uint64_t v, int bytes, unsigned char*& out) {
  for (int i = 0; i < bytes; ++i)
    *out++ = static_cast<unsigned char>(v >> (24 - 8 * i));
}

}  // namespace

int a85_decode(a85_decoder& d, const char* text, std::size_t n,
               unsigned char* out, std::size_t& used, std::size_t& produced,
               const char*& what) {
  unsigned char* const start = out;
  std::size_t i = 0;
  int result = a85_going;
  while (i < n) {
    const char c = text[i++];
    if (d.tilde) {
      if (c != '>') {
        what = "a ~ that does not begin the end of data ~>";
        result = a85_bad;
        break;
      }
      // A last group of k characters gives k - 1 bytes: the rest of the
      // group is taken as the highest digit.
      if (d.count == 1) {
        what = "a last group of one character";
        result = a85_bad;
        break;
      }
      if (d.count > 0) {
        std::uint64_t v = d.value;
        // The encoder dropped the low digits, so padding with 84 rather than 0 keeps the leading
        // bytes from coming out one too small. "5l" is 20 * 85 + 75 = 1775, padded to 0x41028C2F,
        // and the one byte written is 0x41.
        for (int k = d.count; k < 5; ++k) v = v * 85 + 84;
        if (v > 0xFFFFFFFFu) {
          what = "a group of ASCII85 data whose value is beyond 32 bits";
          result = a85_bad;
          break;
        }
        put_value(v, d.count - 1, out);
      }
      d.count = 0;
      d.ended = true;
      result = a85_ended;
      break;
    }
    if (c >= '!' && c <= 'u') {
      d.value = d.value * 85 + static_cast<std::uint64_t>(c - '!');
      if (++d.count == 5) {
        // Five digits reach 85^5 - 1, more than 32 bits hold, hence the 64-bit value: "s8W-!" is
        // exactly 0xFFFFFFFF and passes.
        if (d.value > 0xFFFFFFFFu) {
          what = "a group of ASCII85 data whose value is beyond 32 bits";
          result = a85_bad;
          break;
        }
        put_value(d.value, 4, out);
        d.value = 0;
        d.count = 0;
      }
    } else if (c == 'z' && d.count == 0) {
      put_value(0, 4, out);
    } else if (c == 'z') {
      what = "a z inside a group of ASCII85 data";
      result = a85_bad;
      break;
    } else if (c == '~') {
      d.tilde = true;
    } else if (!ps_is_white(static_cast<unsigned char>(c))) {
      what = "a character that is not ASCII85 data";
      result = a85_bad;
      break;
    }
  }
  used = i;
  produced = static_cast<std::size_t>(out - start);
  return result;
}
