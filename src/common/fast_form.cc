/*
 * Keeps one process-wide choice of form, settled on first use from the environment and the
 * processor's features, and replaceable later by another supported form.
 */
#include "common/fast_form.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "common/byte_vectors.h"

namespace {

fast_form fastest_supported() {
  // The table is ordered by speed, so the walk goes backwards, through indexes 2, 1, 0, and the
  // first supported form is the fastest.
  for (int i = static_cast<int>(std::size(every_fast_form)); i-- > 0;)
    if (fast_form_supported(every_fast_form[i])) return every_fast_form[i];
  return fast_form::bytes;
}

fast_form& current() {
  // Initialised once, at the first call: later changes to RUVEK_FORM go unseen, and set_fast_form
  // overwrites the value through the returned reference.
  static fast_form f = fast_form_for(std::getenv("RUVEK_FORM"));
  return f;
}

}  // namespace

const char* fast_form_name(fast_form f) {
  switch (f) {
    case fast_form::sse2: return "sse2";
    case fast_form::avx2: return "avx2";
    default: return "bytes";
  }
}

bool fast_form_supported(fast_form f) {
  switch (f) {
    case fast_form::bytes:
      return true;
    case fast_form::sse2:
#if RUVEK_SSE2_FORM
      return true;  // in the build's baseline
#else
      return false;
#endif
    case fast_form::avx2:
#if RUVEK_AVX2_FORM
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
             __builtin_cpu_supports("popcnt");
#else
      return false;
#endif
  }
  return false;
}

fast_form fast_form_for(const char* name) {
  // The match is exact, so "AVX2" in capitals counts as unknown.
  if (name)
    for (fast_form f : every_fast_form)
      if (std::strcmp(name, fast_form_name(f)) == 0 && fast_form_supported(f)) return f;
  return fastest_supported();
}

fast_form fast_form_now() { return current(); }

fast_form set_fast_form(fast_form f) {
  current() = fast_form_supported(f) ? f : fastest_supported();
  return current();
}
