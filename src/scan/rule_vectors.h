// The byte sets of the rules table (ps_rules.h) tested a vector at a time:
// the lanes whose byte is in a set, from the set's recipe, built when the
// program is compiled.
#pragma once

#include <cstddef>
#include <utility>

#include "common/byte_vectors.h"
#include "scan/ps_rules.h"

#if RUVEK_BYTE_VECTORS && defined(__x86_64__)
#include <immintrin.h>
#endif

#if RUVEK_BYTE_VECTORS
namespace rule_vectors {

using byte_vectors::lanes_equal;

// The recipe as an object of its own, read below: clang 14 misreads the
// arrays of a template parameter object (and crashes taking their address).
template <ps_byte_recipe R>
inline constexpr ps_byte_recipe recipe_object = R;

template <class V, ps_byte_recipe R, std::size_t... I>
RUVEK_VECTOR_INLINE V singles_in(const V& v, std::index_sequence<I...>) {
  return (V{} | ... | lanes_equal(v, recipe_object<R>.singles[I]));
}

template <class V, ps_byte_recipe R, std::size_t... I>
RUVEK_VECTOR_INLINE V below_space_in(const V& v, std::index_sequence<I...>) {
  return ((V)(v < 0x20) & ... & ~lanes_equal(v, recipe_object<R>.below_space_but[I]));
}

#if defined(__x86_64__)
// The recipe's nibble tables looked up for 32 bytes with AVX2 (for the
// code built for it): 0xFF in each lane of m whose byte of v is in the
// set. The vectors go by reference: the callers are not all built for AVX2.
template <ps_byte_recipe R>
__attribute__((target("avx2"))) inline void nibble_lanes(const byte_vectors::bytes32& v,
                                                         byte_vectors::bytes32& m) {
  const __m256i x = (__m256i)v;
  const __m256i low_table = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(recipe_object<R>.nibbles.low)));
  const __m256i high_table = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(recipe_object<R>.nibbles.high)));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i low = _mm256_and_si256(x, nibble);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
  const __m256i sets = _mm256_and_si256(_mm256_shuffle_epi8(low_table, low),
                                        _mm256_shuffle_epi8(high_table, high));
  const __m256i outside = _mm256_cmpeq_epi8(sets, _mm256_setzero_si256());
  m = (byte_vectors::bytes32)_mm256_xor_si256(outside, _mm256_set1_epi8(-1));
}
#endif

// 0xFF in each lane whose byte the recipe R holds (ps_recipe_has), else 0:
// a byte shuffle of its nibble tables for 32 lanes, compares for 16.
template <class V, ps_byte_recipe R>
RUVEK_VECTOR_INLINE V lanes_in(const V& v) {
#if defined(__x86_64__)
  if constexpr (sizeof(V) == 32) {
    V m;
    nibble_lanes<R>(v, m);
    return m;
  }
#endif
  V m = singles_in<V, R>(v, std::make_index_sequence<R.single_count>{});
  if constexpr (R.from < 256) m |= (V)(v >= static_cast<unsigned char>(R.from));
  if constexpr (R.below_space)
    m |= below_space_in<V, R>(v, std::make_index_sequence<R.below_space_but_count>{});
  return m;
}

}  // namespace rule_vectors
#endif
