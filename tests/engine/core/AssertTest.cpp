// Internal checks as a build without NDEBUG compiles them (Debug, the sanitizer build): a failed
// one says where and what, through the log, and stops the program; a passing one costs one look.
#include <gtest/gtest.h>

#undef NDEBUG
#undef SHARDSHOT_ASSERTS
#include "engine/core/Assert.h"

static_assert(SHARDSHOT_ASSERTS == 1, "a build without NDEBUG checks its invariants");

using namespace shardshot;

TEST(AssertDeathTest, AFailedCheckLogsTheConditionFileLineAndMessageThenAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int freed = 2;
  // Tests keep the console quiet; the reason for stopping must reach it all the same.
  EXPECT_DEATH(
      {
        Log::SetQuiet(true);
        SHARDSHOT_ASSERT(freed == 1, "an entity freed twice");
      },
      "\\[error\\] .*AssertTest\\.cpp:[0-9]+: internal check 'freed == 1' failed: an entity freed twice");
}

TEST(AssertTest, APassingCheckEvaluatesItsConditionOnceAndGoesOn) {
  int looks = 0;
  SHARDSHOT_ASSERT(++looks == 1, "looked once");
  EXPECT_EQ(looks, 1);
}
