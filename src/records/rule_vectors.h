// The byte sets of the rules table (ps_rules.h) tested a vector at a time:
// the lanes whose byte is in a set, from the set's recipe, built when the
// program is compiled.
#pragma once

#include <cstddef>
#include <utility>

#include "records/byte_vectors.h"
#include "records/ps_rules.h"

#if RUVEK_BYTE_VECTORS
namespace rule_vectors {

using byte_vectors::lanes_equal;

template <class V, ps_byte_recipe R, std::size_t... I>
RUVEK_VECTOR_INLINE V singles_in(const V& v, std::index_sequence<I...>) {
  return (V{} | ... | lanes_equal(v, R.singles[I]));
}

template <class V, ps_byte_recipe R, std::size_t... I>
RUVEK_VECTOR_INLINE V below_space_in(const V& v, std::index_sequence<I...>) {
  return ((V)(v < 0x20) & ... & ~lanes_equal(v, R.below_space_but[I]));
}

// 0xFF in each lane whose byte the recipe R holds (ps_recipe_has), else 0.
template <class V, ps_byte_recipe R>
RUVEK_VECTOR_INLINE V lanes_in(const V& v) {
  V m = singles_in<V, R>(v, std::make_index_sequence<R.single_count>{});
  if constexpr (R.from < 256) m |= (V)(v >= static_cast<unsigned char>(R.from));
  if constexpr (R.below_space)
    m |= below_space_in<V, R>(v, std::make_index_sequence<R.below_space_but_count>{});
  return m;
}

}  // namespace rule_vectors
#endif
