// Misuses of a component pool that would corrupt it quietly stop a build that checks its
// invariants (Debug, the sanitizer build) at the faulty call, naming the fault.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/ecs/World.h"

namespace shardshot {
namespace {

struct Health {
  int value = 0;
};

TEST(PoolInvariantDeathTest, MisusesThatWouldCorruptAPoolStopAtTheCall) {
  if (!SHARDSHOT_ASSERTS) GTEST_SKIP() << "this build compiles its internal checks out";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    std::string name;
    std::function<void(World&)> misuse;
    std::string fault;
  };
  const std::vector<Case> cases = {
      // Emplace skips Add's look-up: the first component's place would stay owned but unreachable.
      {"emplaced twice for one entity",
       [](World& w) {
         const Entity e = w.NewEntityWith(Health{1});
         w.Pool<Health>().Emplace(e, Health{2});
       },
       "already has one in this pool"},
      // A handle kept past its entity's death names the id's next owner, which has the component.
      {"emplaced through a stale handle",
       [](World& w) {
         const Entity dead = w.NewEntityWith(Health{1});
         w.DelEntity(dead);
         w.NewEntityWith(Health{2});
         w.Pool<Health>().Emplace(dead, Health{3});
       },
       "already has one in this pool"},
      // An extra Unpin would let a walk still under way see components move.
      {"unpinned without a pin", [](World& w) { w.Pool<Health>().Unpin(); }, "unpinned more often than pinned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          World world;
          c.misuse(world);
        },
        c.fault);
  }
}

}  // namespace
}  // namespace shardshot
