/*
 * Checks the world's entities and components through its public calls: creating, adding, reading,
 * deleting and reusing ids. An entity is a handle of id and generation, so an old handle can be
 * told from the id's next owner. Deleting through a dead handle does nothing, while Get and Add
 * throw. An entity ends when it is deleted or loses its last component, and the tests check
 * IsAlive and the counts together to catch either going astray.
 */
#include "engine/ecs/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace shardshot {
namespace {

struct Health {
  int value = 0;
};
struct Speed {
  float value = 0;
};
struct Hit {};

TEST(WorldTest, AddIsIdempotentAndKeepsTheValue) {
  World world;
  const Entity e = world.NewEntity();
  Health& first = world.Add<Health>(e);
  EXPECT_EQ(first.value, 0);  // value-initialised
  first.value = 7;
  Health& again = world.Add<Health>(e);
  // Comparing addresses shows that the second Add returned the stored component and did not build
  // a new one in its place.
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(again.value, 7);
  EXPECT_EQ(world.ComponentCount(e), 1u);
}

TEST(WorldTest, DelRemovesOnlyTheNamedComponent) {
  World world;
  const Entity e = world.NewEntity();
  world.Add<Health>(e).value = 3;
  world.Add<Speed>(e).value = 2.5f;
  world.Del<Health>(e);
  EXPECT_TRUE(world.IsAlive(e));
  EXPECT_FALSE(world.Has<Health>(e));
  EXPECT_TRUE(world.Has<Speed>(e));
  EXPECT_EQ(world.Get<Speed>(e).value, 2.5f);
  world.Del<Health>(e);  // removing a missing component is harmless
  EXPECT_EQ(world.ComponentCount(e), 1u);
}

TEST(WorldTest, DeletingTheLastComponentDestroysTheEntity) {
  World world;
  const Entity event = world.NewEntityWith(Hit{});
  // A bare entity is alive with no components: it is the removal of the last one that ends an
  // entity, not the lack of any.
  const Entity bare = world.NewEntity();
  EXPECT_EQ(world.AliveCount(), 2u);
  world.Del<Hit>(event);
  EXPECT_FALSE(world.IsAlive(event));
  EXPECT_TRUE(world.IsAlive(bare));  // never had a component, so nothing ended it
  EXPECT_EQ(world.AliveCount(), 1u);
}

TEST(WorldTest, NewEntityWithCarriesTheValue) {
  World world;
  const Entity e = world.NewEntityWith(Health{42});
  EXPECT_EQ(world.Get<Health>(e).value, 42);
  EXPECT_EQ(world.ComponentCount(e), 1u);
  EXPECT_EQ(world.Count<Health>(), 1u);
}

TEST(WorldTest, DelEntityRemovesEveryComponent) {
  World world;
  const Entity e = world.NewEntity();
  world.Add<Health>(e);
  world.Add<Speed>(e);
  world.DelEntity(e);
  EXPECT_FALSE(world.IsAlive(e));
  EXPECT_EQ(world.Count<Health>(), 0u);
  EXPECT_EQ(world.Count<Speed>(), 0u);
  world.DelEntity(e);  // a second delete is ignored
  // The null handle is ignored in the same way as a dead one.
  world.DelEntity(Entity{});
  EXPECT_EQ(world.AliveCount(), 0u);
}

TEST(WorldTest, StaleHandleDoesNotReachTheEntityThatReusedItsSlot) {
  World world;
  const Entity old = world.NewEntityWith(Health{1});
  world.DelEntity(old);
  const Entity reused = world.NewEntityWith(Health{2});
  // An assertion, because the rest proves nothing unless the id really was reused. With equal ids
  // only the generation separates the two handles.
  ASSERT_EQ(reused.id, old.id);
  EXPECT_NE(reused.generation, old.generation);

  EXPECT_FALSE(world.IsAlive(old));
  EXPECT_FALSE(world.Has<Health>(old));
  EXPECT_THROW(world.Get<Health>(old), EcsError);
  // Both calls go through the stale handle and must pass silently. If either looked at the id
  // alone, it would strip or end the new owner, which the two checks below would show.
  world.Del<Health>(old);
  world.DelEntity(old);
  EXPECT_TRUE(world.IsAlive(reused));
  EXPECT_EQ(world.Get<Health>(reused).value, 2);
}

TEST(WorldTest, MisuseThrowsNamingTheTypeAndTheFault) {
  struct Case {
    const char* name;
    std::function<void(World&)> misuse;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Get of a missing component",
       [](World& w) { w.Get<Speed>(w.NewEntityWith(Health{})); },
       "World::Get<shardshot::(anonymous namespace)::Speed>: entity 0:0 has no such component"},
      {"Get on a destroyed entity",
       [](World& w) {
         const Entity e = w.NewEntityWith(Health{});
         w.DelEntity(e);
         w.Get<Health>(e);
       },
       "entity 0:0 is not alive"},
      {"Get on the null handle", [](World& w) { w.Get<Health>(Entity{}); }, "entity null is not alive"},
      {"Add to a destroyed entity",
       [](World& w) {
         const Entity e = w.NewEntity();
         w.DelEntity(e);
         w.Add<Health>(e);
       },
       "World::Add<shardshot::(anonymous namespace)::Health>: entity 0:0 is not alive"},
  };
  for (const Case& c : cases) {
    // A fresh world for each case makes its entity the first one, which is why the messages can
    // name it as 0:0.
    World world;
    try {
      c.misuse(world);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::logic_error& error) {
      // Looks for a part of the message, so a case may give just the piece that matters to it.
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos)
          << c.name << ": " << error.what();
    }
  }
}

TEST(WorldTest, RemovalsKeepTheOtherComponentsIntact) {
  // Components are packed: removing one moves another into its place.
  World world;
  std::vector<Entity> entities;
  for (int i = 0; i < 100; ++i) entities.push_back(world.NewEntityWith(Health{i}));
  // Of the 100 entities, the 34 at indices 0, 3 to 99 are deleted outright. The 33 at 1, 4 to 97
  // lose their only component, which ends them as well. The 33 at 2, 5 to 98 remain, and each must
  // still hold its own index after all the moves.
  for (int i = 0; i < 100; i += 3) world.DelEntity(entities[i]);
  for (int i = 1; i < 100; i += 3) world.Del<Health>(entities[i]);
  for (int i = 0; i < 100; ++i) {
    if (i % 3 == 2) {
      ASSERT_TRUE(world.IsAlive(entities[i])) << i;
      EXPECT_EQ(world.Get<Health>(entities[i]).value, i);
    } else {
      EXPECT_FALSE(world.IsAlive(entities[i])) << i;
    }
  }
  EXPECT_EQ(world.Count<Health>(), 33u);
  EXPECT_EQ(world.AliveCount(), 33u);
}

TEST(WorldTest, AComponentStaysPutWhileOthersOfItsTypeAreAdded) {
  World world;
  const Entity first = world.NewEntity();
  Health& health = world.Add<Health>(first);
  // Enough additions to outgrow a single array several times over. Storage that moved its elements
  // to grow would leave the reference dangling.
  for (int i = 0; i < 1000; ++i) world.NewEntityWith(Health{i});
  // Written through the old reference and read back through Get, so a stale copy would show as a
  // wrong value.
  health.value = 99;
  EXPECT_EQ(&world.Get<Health>(first), &health);
  EXPECT_EQ(world.Get<Health>(first).value, 99);
}

TEST(WorldTest, DelAllRemovesEveryInstanceAndEndsEntitiesLeftEmpty) {
  World world;
  const Entity event1 = world.NewEntityWith(Hit{});
  const Entity event2 = world.NewEntityWith(Hit{});
  // Carries Health beside the Hit, so DelAll must take the one and leave the entity alive, unlike
  // the two events.
  const Entity carrier = world.NewEntityWith(Health{5});
  world.Add<Hit>(carrier);
  world.DelAll<Hit>();
  EXPECT_EQ(world.Count<Hit>(), 0u);
  EXPECT_FALSE(world.IsAlive(event1));
  EXPECT_FALSE(world.IsAlive(event2));
  EXPECT_TRUE(world.IsAlive(carrier));
  EXPECT_EQ(world.Get<Health>(carrier).value, 5);
  world.DelAll<Speed>();  // a type never stored
}

}  // namespace
}  // namespace shardshot
