// The byte-vector primitives against simple loops over the same bytes: the
// lane masks, the first matching lane, the lane sums and the 64-byte bit
// sets, on random bytes with the searched value planted at every lane.
// (Nothing to test in a build without byte vectors.)
#include "common/byte_vectors.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#if RUVEK_BYTE_VECTORS
namespace {

using namespace byte_vectors;

template <class V>
void check_lanes(const std::string& s, unsigned char c, const std::string& what) {
  constexpr std::size_t n = sizeof(V);
  const V v = load<V>(s.data());
  const V m = lanes_equal(v, c);
  std::uint64_t want = 0;
  for (std::size_t k = 0; k < n; ++k)
    want |= std::uint64_t{static_cast<unsigned char>(s[k]) == c} << k;
  EXPECT_EQ(lane_bits(m), want) << what;
  EXPECT_EQ(any_lane(m), want != 0) << what;
  EXPECT_EQ(first_set_lane(m), want ? std::countr_zero(want) : n) << what;
  for (std::size_t k = 0; k <= n; ++k) {
    ASSERT_EQ(lane_bits(first_lanes<V>(k)), (std::uint64_t{1} << k) - 1)
        << what << ", first " << k;
  }
  // Lanes of 0 to 31, as the fill's counts are.
  V small = v & static_cast<unsigned char>(31);
  std::int64_t total = 0;
  for (std::size_t k = 0; k < n; ++k) total += static_cast<unsigned char>(s[k]) & 31;
  EXPECT_EQ(small_lane_total(small), total) << what;
}

}  // namespace

TEST(ByteVectors, LaneTestsMatchSimpleLoops) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 200; ++round) {
    std::string s(64, '\0');
    for (char& ch : s) ch = static_cast<char>(byte(rng));
    const unsigned char c = static_cast<unsigned char>(round % 3 == 0 ? '%' : s[round % 64]);
    if (round % 5 == 0) s[round % 32] = static_cast<char>(c);
    const std::string what = "round " + std::to_string(round);
    check_lanes<bytes16>(s, c, what + ", 16 lanes");
    check_lanes<bytes32>(s, c, what + ", 32 lanes");
    check_lanes<bytes16>(s, 0xFF, what + ", 16 lanes of 0xFF");
#if RUVEK_CR_BITS
    std::uint64_t want = 0;
    for (std::size_t k = 0; k < 64; ++k)
      want |= std::uint64_t{static_cast<unsigned char>(s[k]) == c} << k;
    EXPECT_EQ(byte_bits(s.data(), c), want) << what;
    EXPECT_EQ(bits_set(want), std::popcount(want)) << what;
#endif
  }
  EXPECT_EQ(lane_bits(lanes_equal(load<bytes32>(std::string(32, '\r').data()), '\r')),
            0xFFFFFFFFu);
}
#endif
