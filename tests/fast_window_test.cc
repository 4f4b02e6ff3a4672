// The bit-set arithmetic of the whole-window fill against simple loops over
// the same bits: the string parity and the bytes a backslash escapes. (Nothing to test in a build without byte vectors.)
#include "fast/fast_window.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#if RUVEK_BYTE_VECTORS
namespace {

using namespace fast_window;

// Bit k set when an odd number of the bits 0..k of x are set.
std::uint64_t parity_by_loop(std::uint64_t x) {
  std::uint64_t r = 0;
  bool odd = false;
  for (int k = 0; k < 64; ++k) {
    odd ^= (x >> k) & 1;
    r |= std::uint64_t{odd} << k;
  }
  return r;
}

std::vector<std::uint64_t> masks() {
  std::vector<std::uint64_t> m = {0, 1, ~std::uint64_t{0}, std::uint64_t{1} << 63,
                                  0x5555555555555555u, 0xAAAAAAAAAAAAAAAAu,
                                  0x8000000000000001u, 0x00FF00FF00FF00FFu};
  std::mt19937_64 rng(7);
  for (int i = 0; i < 2000; ++i) {
    // Sparse ones as well as dense ones: parentheses and backslashes are
    // few in a window.
    const std::uint64_t a = rng(), b = rng(), c = rng();
    m.push_back(i % 2 ? a : a & b & c);
  }
  return m;
}

TEST(FastWindow, StringParityIsThePrefixXor) {
  for (std::uint64_t x : masks()) ASSERT_EQ(prefix_xor(x), parity_by_loop(x)) << std::hex << x;
}

// The escaped bytes by walking the window: a backslash escapes the byte
// after it unless it is escaped itself.
std::uint64_t escaped_by_loop(std::uint64_t backslash, bool carry_in, bool& carry_out) {
  std::uint64_t r = 0;
  bool escaping = carry_in;
  for (int k = 0; k < 64; ++k) {
    if (escaping) {
      r |= std::uint64_t{1} << k;
      escaping = false;
    } else {
      escaping = (backslash >> k) & 1;
    }
  }
  carry_out = escaping;
  return r;
}

TEST(FastWindow, EscapedBytesFollowTheOddRunsOfBackslashes) {
  for (std::uint64_t x : masks()) {
    for (bool carry_in : {false, true}) {
      bool want_out = false, got_out = false;
      const std::uint64_t want = escaped_by_loop(x, carry_in, want_out);
      ASSERT_EQ(escaped_bits(x, carry_in, got_out), want) << std::hex << x << " " << carry_in;
      ASSERT_EQ(got_out, want_out) << std::hex << x << " " << carry_in;
    }
  }
}

}  // namespace
#endif
