// Internal checks as Release and RelWithDebInfo compile them (both define NDEBUG): gone, down to
// the condition, which is not evaluated, so a failing one neither stops the game nor costs it.
#include <gtest/gtest.h>

#ifndef NDEBUG
#define NDEBUG
#endif
#undef SHARDSHOT_ASSERTS
#include "engine/core/Assert.h"

static_assert(SHARDSHOT_ASSERTS == 0, "a build with NDEBUG compiles its checks out");

TEST(AssertTest, WithNdebugACheckNeverEvaluatesItsConditionNorStops) {
  int looks = 0;
  SHARDSHOT_ASSERT(++looks == 100, "never looked at");
  EXPECT_EQ(looks, 0);
}
