// The choice of the fast path's form: RUVEK_FORM's value names one, and a
// name that is unknown, or of a form the processor lacks, falls back to the
// fastest the processor runs.
#include "common/fast_form.h"

#include <gtest/gtest.h>

#include <string>

namespace {

fast_form fastest() {
  fast_form best = fast_form::bytes;
  for (fast_form f : every_fast_form)
    if (fast_form_supported(f)) best = f;
  return best;
}

TEST(FastForm, TheNamedFormWhereTheProcessorRunsItElseTheFastest) {
  EXPECT_TRUE(fast_form_supported(fast_form::bytes));
  for (fast_form f : every_fast_form) {
    const fast_form want = fast_form_supported(f) ? f : fastest();
    EXPECT_EQ(fast_form_for(fast_form_name(f)), want) << fast_form_name(f);
  }
  for (const char* other : {"", "AVX2", "sse", "bytes ", "avx512", "none"})
    EXPECT_EQ(fast_form_for(other), fastest()) << '"' << other << '"';
  EXPECT_EQ(fast_form_for(nullptr), fastest());
}

TEST(FastForm, SetTakesOnlyWhatTheProcessorRuns) {
  const fast_form before = fast_form_now();
  for (fast_form f : every_fast_form) {
    const fast_form now = set_fast_form(f);
    EXPECT_EQ(now, fast_form_supported(f) ? f : fastest()) << fast_form_name(f);
    EXPECT_EQ(fast_form_now(), now);
  }
  set_fast_form(before);
}

TEST(FastForm, NamesAreDistinct) {
  EXPECT_EQ(std::string(fast_form_name(fast_form::bytes)), "bytes");
  EXPECT_EQ(std::string(fast_form_name(fast_form::sse2)), "sse2");
  EXPECT_EQ(std::string(fast_form_name(fast_form::avx2)), "avx2");
}

}  // namespace
