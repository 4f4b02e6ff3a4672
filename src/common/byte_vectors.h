// The byte-vector primitives of the fast path: loads and stores, lane tests
// and masks, and the bit sets of the bytes that match, 16 or 32 at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Vectors where the compiler offers vector types (GCC and Clang, on every
// target). The fast path's vector forms (fast_form.h) are built where
// SSE2 is the baseline (16 bytes) and on x86-64 (32 bytes with AVX2, for
// the processors that have it); every user has a form one byte at a time.
#if defined(__GNUC__)
#define RUVEK_BYTE_VECTORS 1
#if defined(__SSE2__)
#define RUVEK_SSE2_FORM 1
#endif
#if defined(__x86_64__)
#define RUVEK_AVX2_FORM 1
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

// The helpers are inlined into each user's own code, and so compiled for
// the instructions that code may use.
#define RUVEK_VECTOR_INLINE inline __attribute__((always_inline))
#define RUVEK_VECTOR_LAMBDA __attribute__((always_inline))
// Vectors go to the helpers by reference, and come back only from helpers
// that are always inlined, so how one would be returned does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace byte_vectors {

inline constexpr std::uint64_t ones = 0x0101010101010101u;
using bytes16 = unsigned char __attribute__((vector_size(16)));
using bytes32 = unsigned char __attribute__((vector_size(32)));
inline constexpr std::size_t lanes = 16;
inline constexpr char lane_numbers[32] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

template <class V>
RUVEK_VECTOR_INLINE V load(const char* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
RUVEK_VECTOR_INLINE void store(char* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}
RUVEK_VECTOR_INLINE bytes16 load16(const char* p) { return load<bytes16>(p); }
// 0xFF in each lane that holds c, 0 elsewhere.
template <class V>
RUVEK_VECTOR_INLINE V lanes_equal(const V& v, unsigned char c) {
  return (V)(v == c);
}
// 0xFF in the first n lanes.
template <class V>
RUVEK_VECTOR_INLINE V first_lanes(std::size_t n) {
  return (V)(load<V>(lane_numbers) < static_cast<unsigned char>(n));
}
RUVEK_VECTOR_INLINE bytes16 low_half(const bytes32& v) {
  return __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                 13, 14, 15);
}
RUVEK_VECTOR_INLINE bytes16 high_half(const bytes32& v) {
  return __builtin_shufflevector(v, v, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                 26, 27, 28, 29, 30, 31);
}
#if defined(__SSE2__)
// Bit k set when lane k is not 0 (lanes are 0 or 0xFF).
RUVEK_VECTOR_INLINE std::uint64_t lane_bits(const bytes16& m) {
  return static_cast<unsigned>(_mm_movemask_epi8((__m128i)m));
}
#else
RUVEK_VECTOR_INLINE std::uint64_t lane_bits(const bytes16& m) {
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < lanes; ++k) bits |= std::uint64_t{m[k] != 0} << k;
  return bits;
}
#endif
RUVEK_VECTOR_INLINE std::uint64_t lane_bits(const bytes32& m) {
  return lane_bits(low_half(m)) | lane_bits(high_half(m)) << 16;
}
#if defined(__x86_64__)
// lane_bits of 32 lanes in one instruction, for the code built for AVX2
// (chosen when the processor has it).
__attribute__((target("avx2"))) inline std::uint64_t lane_bits_avx2(const bytes32& m) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8((__m256i)m));
}
#endif
// lane_bits, in one instruction for 32 lanes where the code using them is
// built for AVX2, as every user of 32 lanes but the tests is.
template <class V>
RUVEK_VECTOR_INLINE std::uint64_t mask_bits(const V& m) {
#if defined(__x86_64__)
  if constexpr (sizeof(V) == 32) return lane_bits_avx2(m);
#endif
  return lane_bits(m);
}
// The first lane that is not 0, or the number of lanes.
template <class V>
RUVEK_VECTOR_INLINE std::size_t first_set_lane(const V& m) {
  return static_cast<std::size_t>(
      std::countr_zero(mask_bits(m) | std::uint64_t{1} << sizeof(V)));
}
RUVEK_VECTOR_INLINE bool any_lane(const bytes16& m) {
#if defined(__SSE2__)
  return lane_bits(m) != 0;
#else
  std::uint64_t w[2];
  std::memcpy(w, &m, sizeof w);
  return (w[0] | w[1]) != 0;
#endif
}
RUVEK_VECTOR_INLINE bool any_lane(const bytes32& m) {
  return any_lane(low_half(m) | high_half(m));
}
// The sum of the lanes, each at most 31.
template <class V>
RUVEK_VECTOR_INLINE std::int64_t small_lane_total(const V& v) {
  std::uint64_t w[sizeof(V) / 8];
  std::memcpy(w, &v, sizeof w);
  std::uint64_t total = 0;
  for (std::uint64_t x : w) total += (x * ones) >> 56;
  return static_cast<std::int64_t>(total);
}

}  // namespace byte_vectors

#if defined(__SSE2__)
#define RUVEK_CR_BITS 1
namespace byte_vectors {
// Bit k set when s[k] is c, for the 64 bytes from s, sizeof(V) at a time.
template <class V = bytes16>
RUVEK_VECTOR_INLINE std::uint64_t byte_bits(const char* s, unsigned char c) {
  std::uint64_t bits = 0;
  for (std::size_t j = 0; j < 64; j += sizeof(V))
    bits |= mask_bits(lanes_equal(load<V>(s + j), c)) << j;
  return bits;
}
// The number of bits set, inline: without a popcount instruction in the
// baseline, std::popcount would be a library call.
inline int bits_set(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * ones) >> 56);
}
}  // namespace byte_vectors
#endif
#endif
