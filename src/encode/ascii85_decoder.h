// The ASCII85 decoder of --decode: text in, bytes out, streamed, with the
// first fault of the text named.
#pragma once

#include <cstddef>
#include <cstdint>

struct a85_decoder {
  std::uint64_t value = 0;  // the group's characters so far, in base 85
  int count = 0;            // how many
  bool tilde = false;       // the last character was '~'
  bool ended = false;       // "~>" was read
};

enum : int { a85_going, a85_ended, a85_bad };

// The most bytes that n characters give (each "z" gives four).
inline std::size_t a85_decode_bound(std::size_t n) { return n * 4 + 4; }

// Decodes n characters into out (room for a85_decode_bound(n)), passing
// over white space; stops after "~>". used receives the characters taken
// (up to and with the '>' at the end, up to and with a bad one), produced
// the bytes made. Returns a85_going, a85_ended, or a85_bad with what
// naming the fault.
int a85_decode(a85_decoder& d, const char* text, std::size_t n,
               unsigned char* out, std::size_t& used, std::size_t& produced,
               const char*& what);
