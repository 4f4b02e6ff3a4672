#include "encode/ascii85_wide.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>

namespace {

// v / 85 in each 32-bit lane: (v * 0xC0C0C0C1) >> 38 is exact for every
// 32-bit v, as 0xC0C0C0C1 * 85 exceeds 2^38 by 21, and 21 * v < 2^38.
__attribute__((target("avx2"))) __m256i by_85(__m256i v) {
  const __m256i m = _mm256_set1_epi32(static_cast<int>(0xC0C0C0C1u));
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(v, m), 38);
  const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(v, 32), m), 38);
  return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

}  // namespace

__attribute__((target("avx2"))) bool a85_eight_groups(const unsigned char* data, char* out,
                                                      std::size_t room) {
  // Each group's bytes most significant first, as a 32-bit lane.
  const __m256i order = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,
                                         3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  const __m256i v = _mm256_shuffle_epi8(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data)), order);
  if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(v, _mm256_setzero_si256())) != 0) return false;
  const __m256i n85 = _mm256_set1_epi32(85);
  const __m256i bang = _mm256_set1_epi32('!');
  // The five digits, least significant first.
  __m256i rest = v, digit[5];
  for (int k = 4; k > 0; --k) {
    const __m256i q = by_85(rest);
    digit[k] = _mm256_add_epi32(_mm256_sub_epi32(rest, _mm256_mullo_epi32(q, n85)), bang);
    rest = q;
  }
  digit[0] = _mm256_add_epi32(rest, bang);
  // The first four characters of each group as the bytes of one lane, the
  // fifth in a lane of its own.
  const __m256i four = _mm256_or_si256(
      _mm256_or_si256(digit[0], _mm256_slli_epi32(digit[1], 8)),
      _mm256_or_si256(_mm256_slli_epi32(digit[2], 16), _mm256_slli_epi32(digit[3], 24)));
  alignas(32) std::uint32_t first[8], fifth[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(first), four);
  _mm256_store_si256(reinterpret_cast<__m256i*>(fifth), digit[4]);
  // Each group's characters stored as one word of eight bytes, the CR LF
  // put in the word of the group it falls in or before: nothing stored is
  // read back, which would wait for the stores to land.
  std::size_t at = 0;
  for (std::size_t g = 0; g < 8; ++g) {
    std::uint64_t word = first[g] | (std::uint64_t{fifth[g]} << 32);
    const std::size_t start = 5 * g;
    std::size_t length = 5;
    if (start <= room && room < start + 5) {
      const unsigned split = 8 * static_cast<unsigned>(room - start);
      const std::uint64_t low = word & ((std::uint64_t{1} << split) - 1);
      word = low | (std::uint64_t{'\r'} << split) | (std::uint64_t{'\n'} << (split + 8)) |
             ((word >> split) << (split + 16));
      length = 7;
    }
    std::memcpy(out + at, &word, 8);
    at += length;
  }
  return true;
}

#else

bool a85_eight_groups(const unsigned char*, char*, std::size_t) { return false; }

#endif
