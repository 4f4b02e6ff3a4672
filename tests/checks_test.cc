#include "support/checks.h"

#include <gtest/gtest.h>

namespace {

// A value the compiler cannot fold, so that each check is taken at run time.
int runtime(int v) {
  volatile int x = v;
  return x;
}

}  // namespace

TEST(Checks, ConditionsThatHoldPassAndReturnTheirValue) {
  const int three = runtime(3);
  RUVEK_ASSERT(three == 3);
  EXPECT_FALSE(RUVEK_NEVER(three > 3));
  EXPECT_TRUE(RUVEK_ALWAYS(three == 3));
}

// A broken assumption stops a debug build with its words; a release build
// goes on, and RUVEK_NEVER / RUVEK_ALWAYS hand the caller its safe branch.
TEST(ChecksDeathTest, BrokenConditionStopsADebugBuildElseTakesTheSafeBranch) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int three = runtime(3);
  bool never = false, always = true;
  EXPECT_DEBUG_DEATH(RUVEK_ASSERT(three == 4), "check failed: three == 4");
  EXPECT_DEBUG_DEATH(never = RUVEK_NEVER(three == 3), "check failed: never three == 3");
  EXPECT_DEBUG_DEATH(always = RUVEK_ALWAYS(three == 4), "check failed: always three == 4");
#ifdef NDEBUG
  EXPECT_TRUE(never);
  EXPECT_FALSE(always);
#else
  EXPECT_FALSE(never);  // the death happened in a child; here nothing ran
  EXPECT_TRUE(always);
#endif
}
