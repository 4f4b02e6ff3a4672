// The vector forms of the rules table's byte sets against the table: for
// each set a vector form tests (the run ends of each mode with quiet runs,
// the window's odd bytes), every byte value in every lane, as 16 lanes of
// compares and as 32 lanes of nibble lookups where the processor has AVX2.
#include "scan/rule_vectors.h"

#include <gtest/gtest.h>

#include <string>

#include "fast/fast_window.h"

#if RUVEK_SSE2_FORM
namespace {

using namespace byte_vectors;

// Every byte value at every lane: the 256 values shifted by each offset.
template <class V, ps_byte_recipe R, class Has>
void check_every_byte(Has has, const std::string& what) {
  constexpr std::size_t n = sizeof(V);
  for (std::size_t shift = 0; shift < n; ++shift) {
    for (unsigned base = 0; base < 256; base += n) {
      unsigned char bytes[n];
      for (std::size_t k = 0; k < n; ++k) bytes[k] = static_cast<unsigned char>(base + k + shift);
      const V m = rule_vectors::lanes_in<V, R>(load<V>(reinterpret_cast<const char*>(bytes)));
      for (std::size_t k = 0; k < n; ++k)
        ASSERT_EQ(m[k] != 0, has(bytes[k])) << what << ", " << n << " lanes, byte "
                                            << unsigned{bytes[k]} << " in lane " << k;
    }
  }
}

template <ps_byte_recipe R, class Has>
void check_both_widths(Has has, const std::string& what) {
  check_every_byte<bytes16, R>(has, what);
#if RUVEK_AVX2_FORM
  if (__builtin_cpu_supports("avx2")) check_every_byte<bytes32, R>(has, what);
#endif
}

template <std::uint8_t mode>
void check_run_ends(const std::string& what) {
  check_both_widths<ps_run_end_recipe(mode)>(
      [](unsigned c) { return (ps_rules[mode][c] & psr_stops_run) != 0; }, what);
}

TEST(RuleVectors, RunEndsOfEachModeAreTheTables) {
  check_run_ends<psm_code>("code");
  check_run_ends<psm_string>("string");
  check_run_ends<psm_hex>("hex");
  check_run_ends<psm_a85>("a85");
  check_run_ends<psm_data>("data");
  check_run_ends<psm_drop>("drop");
  check_run_ends<psm_keep>("keep");
}

TEST(RuleVectors, TheWindowsOddBytesAreTheTables) {
  check_both_widths<fast_window::odd_recipe>(fast_window::is_odd, "odd");
}

}  // namespace
#endif
