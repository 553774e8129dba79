/*
 * Checks which entities a Filter visits, above all when the world changes in the middle of a walk.
 * A walk visits the members it started with, skips those that have left since, and leaves
 * newcomers to the next walk. Most of the mid-walk tests go through WalkA, which repeats them for
 * range-for and ForEach, with and without packing first. Others compare Count with what was really
 * visited, since the two must agree once a walk is over. The last test mixes random changes and
 * nested walks and compares the world with a simple model of it.
 */
#include "engine/ecs/Filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <stdexcept>
#include <vector>

namespace shardshot {
namespace {

struct A {
  int value = 0;
};
struct B {
  int value = 0;
};
// Holds no data: tests use its presence alone, mostly as the excluded component.
struct C {};
struct D {
  int value = 0;
};

// One entity per combination of A (1), B (2) and C (4); A and B hold the mask.
std::vector<Entity> MakeEveryCombination(World& world) {
  // An entity's index in this list equals its mask, which MasksOf relies on. Index 5, for example,
  // has A and C, and its A holds 5. Index 0 has no component at all.
  std::vector<Entity> entities;
  for (int mask = 0; mask < 8; ++mask) {
    const Entity e = world.NewEntity();
    if (mask & 1) world.Add<A>(e).value = mask;
    if (mask & 2) world.Add<B>(e).value = mask;
    if (mask & 4) world.Add<C>(e);
    entities.push_back(e);
  }
  return entities;
}

// Returns a vector rather than a set, so an entity visited twice would show in its size.
template <typename F>
std::vector<Entity> Walk(F& filter) {
  std::vector<Entity> visited;
  for (Entity e : filter) visited.push_back(e);
  return visited;
}

// The walk rules hold for both ways of walking, over packed components and over looked-up ones.
struct Style {
  const char* name;
  bool forEach;
  bool packed;
};
// The order matters to LeavingAWalkEarlyReleasesIt, which picks the packed ForEach style by its
// index, 3.
const Style kStyles[] = {
    {"range-for", false, false},
    {"range-for, packed", false, true},
    {"ForEach", true, false},
    {"ForEach, packed", true, true},
};

// Walks a filter that includes A; body gets each visited entity and its A, once the A has
// been checked to be that entity's own.
template <typename F, typename Body>
void WalkA(const Style& style, World& world, F& filter, Body&& body) {
  // Packing comes before the walk starts. When WalkA runs inside another walk, this call does
  // nothing, so the outer walk keeps its order.
  if (style.packed) world.Pack();
  // A failed ASSERT returns from this lambda, so body never gets a component that is not the
  // entity's own.
  auto visit = [&](Entity e, A& a) {
    ASSERT_TRUE(world.IsAlive(e)) << style.name;
    // Addresses are compared, not values, because two entities may hold equal values.
    ASSERT_EQ(&a, &world.Get<A>(e)) << style.name << ": the component of another entity";
    body(e, a);
  };
  // The trailing auto&... takes whatever other components the filter includes, so the same code
  // serves Filter<A> and Filter<A, B>.
  if (style.forEach)
    filter.ForEach([&](Entity e, A& a, auto&...) { visit(e, a); });
  else
    for (auto entry : filter) visit(entry, entry.template Get<A>());
}

// Being a template on the filter type, it lets one table hold filters of different types as plain
// functions. The entities must come from MakeEveryCombination; one not in the list would show up
// as mask 8.
template <typename F>
std::set<int> MasksOf(World& world, const std::vector<Entity>& entities) {
  F filter(world);
  std::set<int> masks;
  for (Entity e : filter)
    masks.insert(int(std::find(entities.begin(), entities.end(), e) - entities.begin()));
  EXPECT_EQ(filter.Count(), masks.size());
  return masks;
}

TEST(FilterTest, VisitsEntitiesWithEveryIncludedAndNoExcludedComponent) {
  struct Case {
    const char* name;
    std::function<std::set<int>(World&, const std::vector<Entity>&)> masks;
    std::set<int> expected;
  };
  // The expected masks follow from the bits: "A without C" needs bit 1 set and bit 4 clear, which
  // leaves 1 and 3.
  const std::vector<Case> cases = {
      {"A", MasksOf<Filter<A>>, {1, 3, 5, 7}},
      {"A and B", MasksOf<Filter<A, B>>, {3, 7}},
      {"B and A", MasksOf<Filter<Inc<B, A>>>, {3, 7}},
      {"A without C", MasksOf<Filter<Inc<A>, Exc<C>>>, {1, 3}},
      {"A and B without C", MasksOf<Filter<Inc<A, B>, Exc<C>>>, {3}},
      {"B without A or C", MasksOf<Filter<Inc<B>, Exc<A, C>>>, {2}},
      {"C without B", MasksOf<Filter<Inc<C>, Exc<B>>>, {4, 5}},
  };
  for (const Case& c : cases) {
    World world;
    const auto entities = MakeEveryCombination(world);
    EXPECT_EQ(c.masks(world, entities), c.expected) << c.name;
  }
}

TEST(FilterTest, FollowsComponentsAddedAndRemovedAfterBinding) {
  World world;
  // Bound while the world is still empty, so every later answer depends on the filter following
  // the changes.
  Filter<Inc<A, B>, Exc<C>> filter(world);
  EXPECT_TRUE(filter.IsEmpty());
  const Entity e = world.NewEntity();
  world.Add<A>(e);
  EXPECT_TRUE(filter.IsEmpty());
  world.Add<B>(e);
  EXPECT_EQ(filter.Count(), 1u);
  EXPECT_EQ(filter.First(), e);
  // Having both included components is not enough once the excluded one is there; deleting C
  // brings the entity back.
  world.Add<C>(e);
  EXPECT_TRUE(filter.IsEmpty());
  world.Del<C>(e);
  EXPECT_EQ(filter.First(), e);
  // The entity still has B, so it leaves the filter without ending.
  world.Del<A>(e);
  EXPECT_TRUE(filter.IsEmpty());
}

TEST(FilterTest, GetReadsTheEntitysComponents) {
  World world;
  MakeEveryCombination(world);
  Filter<A, B> filter(world);
  int visited = 0;
  for (auto entry : filter) {
    EXPECT_EQ(&entry.Get<A>(), &world.Get<A>(entry));
    EXPECT_EQ(&filter.Get<B>(entry), &world.Get<B>(entry));
    EXPECT_EQ(entry.Get<A>().value, entry.Get<B>().value);  // both hold the mask
    ++visited;
  }
  // Only masks 3 and 7 have both A and B.
  EXPECT_EQ(visited, 2);
  // The new entity has B but no A, so the filter must refuse it rather than return some other
  // entity's A.
  EXPECT_THROW(filter.Get<A>(world.NewEntityWith(B{})), EcsError);
}

TEST(FilterTest, EmptyAndUnboundFiltersSayWhy) {
  World world;
  Filter<A> empty(world);
  EXPECT_THROW(empty.First(), EcsError);
  Filter<A> unbound;
  EXPECT_FALSE(unbound.IsBound());
  // The error is caught by hand because its text is checked too, not just its type.
  try {
    unbound.Count();
    ADD_FAILURE() << "no error";
  } catch (const EcsError& error) {
    EXPECT_NE(std::string(error.what()).find("before it is bound"), std::string::npos) << error.what();
  }
}

TEST(FilterTest, DeletingTheVisitedEntityVisitsEveryOtherOnce) {
  struct Case {
    const char* name;
    std::function<void(World&, Entity)> remove;
  };
  const std::vector<Case> cases = {
      {"DelEntity", [](World& w, Entity e) { w.DelEntity(e); }},
      {"Del of an included component", [](World& w, Entity e) { w.Del<B>(e); }},
      {"Add of an excluded component", [](World& w, Entity e) { w.Add<C>(e); }},
  };
  for (const Style& style : kStyles)
    for (const Case& c : cases) {
      World world;
      // The id alone is enough to tell entities apart here, as none is created during the walk and
      // no id can be reused.
      std::set<std::uint32_t> all;
      for (int i = 0; i < 10; ++i) {
        const Entity e = world.NewEntityWith(A{i});
        world.Add<B>(e);
        all.insert(e.id);
      }
      Filter<Inc<A, B>, Exc<C>> filter(world);
      std::set<std::uint32_t> visited;
      WalkA(style, world, filter, [&](Entity e, A&) {
        EXPECT_TRUE(visited.insert(e.id).second) << style.name << ", " << c.name << ": visited twice";
        // The current entity is still a member while the earlier ones are gone. On the third visit
        // two have left, so the count is 10 - 3 + 1 = 8.
        EXPECT_EQ(filter.Count(), 10 - visited.size() + 1) << style.name << ", " << c.name;
        // Removal comes last, since the checks above need the entity to be in the filter still.
        c.remove(world, e);
      });
      EXPECT_EQ(visited, all) << style.name << ", " << c.name;
      EXPECT_TRUE(filter.IsEmpty()) << style.name << ", " << c.name;
      EXPECT_TRUE(Walk(filter).empty()) << style.name << ", " << c.name;
    }
}

TEST(FilterTest, EntitiesThatLeaveDuringTheWalkAreNotVisitedLater) {
  struct Case {
    const char* name;
    std::function<void(World&, Entity)> remove;
  };
  const std::vector<Case> cases = {
      {"DelEntity", [](World& w, Entity e) { w.DelEntity(e); }},
      {"Del of an included component", [](World& w, Entity e) { w.Del<A>(e); }},
      {"Add of an excluded component", [](World& w, Entity e) { w.Add<C>(e); }},
      {"leave and join again", [](World& w, Entity e) {
         // Losing A for a moment costs the entity its place in the running walk. Adding it back
         // makes it a newcomer, so this walk must not visit it although it matches again.
         w.Del<A>(e);
         w.Add<A>(e);
       }},
  };
  for (const Style& style : kStyles)
    for (const Case& c : cases) {
      World world;
      std::vector<Entity> entities;
      for (int i = 0; i < 6; ++i) {
        entities.push_back(world.NewEntityWith(A{i}));
        world.Add<B>(entities.back());  // keeps the entity alive without A
      }
      Filter<Inc<A>, Exc<C>> filter(world);
      std::size_t visits = 0;
      WalkA(style, world, filter, [&](Entity e, A&) {
        // The first visit removes the five others, whichever entity comes first, so a single visit
        // is expected in total.
        if (visits++ == 0)
          for (Entity other : entities)
            if (other != e) c.remove(world, other);
      });
      EXPECT_EQ(visits, 1u) << style.name << ", " << c.name;
      // The next walk sees the world as it is now.
      std::set<std::uint32_t> matching;
      // The expected set is read from the components themselves, so it does not depend on the
      // filter being tested. After "leave and join again" it holds all six entities, after the
      // other changes just one.
      for (Entity e : entities)
        if (world.Has<A>(e) && !world.Has<C>(e)) matching.insert(e.id);
      std::set<std::uint32_t> walked;
      WalkA(style, world, filter, [&](Entity e, A&) { walked.insert(e.id); });
      EXPECT_EQ(walked, matching) << style.name << ", " << c.name;
      EXPECT_EQ(filter.Count(), matching.size()) << style.name << ", " << c.name;
    }
}

TEST(FilterTest, EntitiesThatJoinDuringTheWalkWaitForTheNextOne) {
  // Newcomers carry A{100}: "plain" has only B, "blocked" has A{100} and the excluded C.
  struct Case {
    const char* name;
    // The visited entity is passed in so that a case can delete it; plain and blocked each need
    // one change to match.
    std::function<void(World&, Entity visited, Entity plain, Entity blocked)> join;
    // The three original members plus one newcomer make 4. The reused-slot case also deletes a
    // member, so it stays at 3.
    std::size_t countAfter;
  };
  const std::vector<Case> cases = {
      {"a new entity", [](World& w, Entity, Entity, Entity) { w.NewEntityWith(A{100}); }, 4},
      {"an included component added",
       [](World& w, Entity, Entity plain, Entity) { w.Add<A>(plain).value = 100; }, 4},
      {"an excluded component removed",
       [](World& w, Entity, Entity, Entity blocked) { w.Del<C>(blocked); }, 4},
      {"a new entity in a reused slot",
       [](World& w, Entity visited, Entity, Entity) {
         // Deleting first frees the slot before the new entity is made. A walk that recognized its
         // members by slot alone would take the newcomer for one of them.
         w.DelEntity(visited);
         w.NewEntityWith(A{100});
       },
       3},
  };
  for (const Style& style : kStyles)
    for (const Case& c : cases) {
      World world;
      for (int i = 0; i < 3; ++i) world.NewEntityWith(A{i});
      const Entity plain = world.NewEntityWith(B{});
      const Entity blocked = world.NewEntityWith(A{100});
      world.Add<C>(blocked);
      Filter<Inc<A>, Exc<C>> filter(world);
      ASSERT_EQ(filter.Count(), 3u);
      std::size_t visits = 0;
      WalkA(style, world, filter, [&](Entity e, A& a) {
        // The value is read before join runs, because join may delete this entity and its A with
        // it.
        EXPECT_LT(a.value, 100) << style.name << ", " << c.name << ": a newcomer was visited";
        if (visits++ == 0) c.join(world, e, plain, blocked);
      });
      // Three visits are due even when the first visited entity is deleted, as it had already been
      // counted.
      EXPECT_EQ(visits, 3u) << style.name << ", " << c.name;
      EXPECT_EQ(filter.Count(), c.countAfter) << style.name << ", " << c.name;
      std::size_t newcomers = 0;
      WalkA(style, world, filter, [&](Entity, A& a) { newcomers += a.value == 100; });
      EXPECT_EQ(newcomers, 1u) << style.name << ", " << c.name << ": the newcomer belongs to the next walk";
    }
}

TEST(FilterTest, EveryVisitSpawningAMatchEndsAfterTheOriginalMembers) {
  for (const Style& style : kStyles) {
    World world;
    for (int i = 0; i < 5; ++i) world.NewEntityWith(A{i});
    Filter<A> filter(world);
    int visits = 0;
    WalkA(style, world, filter, [&](Entity, A&) {
      // The filter grows by one on each visit, so the walk has to stop at the end it had when it
      // began: 5 visits, then 10 members.
      world.NewEntityWith(A{});
      ++visits;
      ASSERT_LE(visits, 5) << style.name << ": the walk would never end";
    });
    EXPECT_EQ(visits, 5) << style.name;
    EXPECT_EQ(Walk(filter).size(), 10u) << style.name;
  }
}

TEST(FilterTest, NestedWalksAgree) {
  for (const Style& style : kStyles) {
    World world;
    for (int i = 0; i < 5; ++i) world.Add<B>(world.NewEntityWith(A{i}));
    Filter<A> outer(world);
    Filter<A> same(world);     // same components, so the same entity list
    Filter<A, B> other(world);  // another list over the same pools
    std::vector<std::size_t> sameCounts, otherCounts;
    // Both inner walks run before the outer one deletes its entity, so they still see it. The
    // first outer visit counts 5, the next 4, and so on down to 1.
    WalkA(style, world, outer, [&](Entity e, A&) {
      sameCounts.push_back(Walk(same).size());
      std::size_t others = 0;
      // In the packed styles this inner WalkA calls Pack while the outer walk is still open, which
      // must not disturb it.
      WalkA(style, world, other, [&](Entity, A&) { ++others; });
      otherCounts.push_back(others);
      world.DelEntity(e);
    });
    EXPECT_EQ(sameCounts, (std::vector<std::size_t>{5, 4, 3, 2, 1})) << style.name;
    EXPECT_EQ(otherCounts, sameCounts) << style.name;
    EXPECT_TRUE(outer.IsEmpty()) << style.name;
  }
}

TEST(FilterTest, WalksCrossComponentPages) {
  // The 17 extra entities leave the last page partly filled, so a walk has to cope with full pages
  // and with a partial one.
  constexpr int kCount = 3 * int(ComponentPoolBase::kPageSize) + 17;
  for (const Style& style : kStyles) {
    World world;
    std::vector<Entity> entities;
    for (int i = 0; i < kCount; ++i) {
      entities.push_back(world.NewEntityWith(A{i}));
      world.Add<B>(entities.back()).value = i;
    }
    // Every fifth entity goes, the first included, so the gaps fall on all the pages before the
    // filter is bound.
    for (int i = 0; i < kCount; i += 5) world.DelEntity(entities[i]);
    Filter<A, B> filter(world);
    std::size_t visits = 0;
    WalkA(style, world, filter, [&](Entity e, A& a) {
      // A and B were given the same number, so a component taken from the wrong entity shows as a
      // mismatch.
      EXPECT_EQ(world.Get<B>(e).value, a.value) << style.name;
      ++visits;
    });
    EXPECT_EQ(visits, filter.Count()) << style.name;
    // Adding 4 rounds the division up, because index 0 is deleted too. With 17 entities, indexes
    // 0, 5, 10 and 15 would go: (17 + 4) / 5 = 4.
    EXPECT_EQ(visits, std::size_t(kCount - (kCount + 4) / 5)) << style.name;
  }
}

TEST(FilterTest, LeavingAWalkEarlyReleasesIt) {
  struct Case {
    const char* name;
    // Each case deletes the visited entity first, so the walk is left with a change pending, and
    // then ends it before the last member.
    std::function<void(Filter<A>&, World&)> leave;
  };
  const std::vector<Case> cases = {
      {"break",
       [](Filter<A>& f, World& w) {
         for (Entity e : f) {
           w.DelEntity(e);
           break;
         }
       }},
      {"exception",
       [](Filter<A>& f, World& w) {
         try {
           for (Entity e : f) {
             w.DelEntity(e);
             throw std::runtime_error("stop");
           }
         } catch (const std::runtime_error&) {
         }
       }},
      {"exception from ForEach",
       [](Filter<A>& f, World& w) {
         try {
           f.ForEach([&](Entity e, A&) {
             w.DelEntity(e);
             throw std::runtime_error("stop");
           });
         } catch (const std::runtime_error&) {
         }
       }},
  };
  for (const Case& c : cases) {
    World world;
    std::vector<Entity> entities;
    for (int i = 0; i < 6; ++i) entities.push_back(world.NewEntityWith(A{i}));
    Filter<A> filter(world);
    world.Pack();
    c.leave(filter, world);
    // Deleting after the walk must close the lists up rather than leave holes in them.
    world.DelEntity(entities[3]);
    // Three of six remain: one was deleted inside the walk and two here. This relies on the first
    // visited entity being neither of these two.
    world.DelEntity(entities[5]);
    std::set<std::uint32_t> rest;
    // The packed style is chosen on purpose. Pack does nothing while a walk is open, so this also
    // exercises packing after the walk that was left early.
    WalkA(kStyles[3], world, filter, [&](Entity e, A&) { rest.insert(e.id); });
    EXPECT_EQ(rest.size(), 3u) << c.name;
    EXPECT_EQ(world.Count<A>(), 3u) << c.name;
  }
}

TEST(FilterTest, AnEntryNoticesComponentsRemovedDuringItsVisit) {
  for (bool packed : {false, true}) {
    World world;
    const Entity leaving = world.NewEntityWith(A{1});
    // B keeps this entity alive once A is gone, so the error below comes from the missing
    // component and not from a dead entity.
    world.Add<B>(leaving);
    const Entity excluded = world.NewEntityWith(A{2});
    Filter<Inc<A>, Exc<C>> filter(world);
    if (packed) world.Pack();
    for (auto entry : filter) {
      // Each branch changes only the entity being visited, so the test does not depend on which of
      // the two comes first.
      if (entry.entity == leaving) {
        world.Del<A>(leaving);
        EXPECT_THROW(entry.Get<A>(), EcsError) << "packed " << packed;
      } else {
        world.Add<C>(excluded);  // it leaves the filter but keeps its A
        EXPECT_EQ(entry.Get<A>().value, 2) << "packed " << packed;
        EXPECT_EQ(&entry.Get<A>(), &world.Get<A>(excluded));
      }
    }
  }
}

// Random changes inside and outside walks, checked against a plain model of the world.
TEST(FilterTest, RandomChurnKeepsWalksTrue) {
  struct Model {
    bool a = false, b = false, c = false, d = false;
  };
  using Key = std::pair<std::uint32_t, std::uint32_t>;
  // The generation is part of the key, so a new entity in a reused slot is not confused with the
  // one that had the id before.
  auto key = [](Entity e) { return Key(e.id, e.generation); };
  // The fixed seed gives the same numbers on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  auto chance = [&](int percent) { return int(random() % 100) < percent; };
  World world;
  std::map<Key, Model> model;
  // Entries of ended entities stay in these maps. They do no harm, because lookups start from keys
  // that are still in the model.
  std::map<Key, Entity> handles;
  std::map<Key, int> aSerial, dSerial;  // the value each entity's A and D hold
  // A and D draw from the same counter, so a value belongs to one single addition and a mixed-up
  // component cannot match by chance.
  int serial = 0;

  // The owners of A and B, of D (with an exclude) and of C; then one that owns nothing.
  Filter<A, B> ab(world);
  Filter<Inc<D>, Exc<C>> dNotC(world);
  Filter<C> c(world);
  Filter<Inc<A>, Exc<C>> aNotC(world);
  // The filter numbers must stay the same here, in walk and in the final counts: 0 is ab, 1 is
  // dNotC, 2 is c and 3 is aNotC.
  auto matches = [](int which, const Model& m) {
    switch (which) {
      case 0: return m.a && m.b;
      case 1: return m.d && !m.c;
      case 2: return m.c;
      default: return m.a && !m.c;
    }
  };

  // Adds the component if the model says it is missing and deletes it otherwise, then records the
  // change. World and model have to change together, or later checks compare different states.
  auto toggle = [&](Entity e, int component) {
    Model& m = model[key(e)];
    switch (component) {
      case 0:
        if (m.a) world.Del<A>(e);
        else world.Add<A>(e).value = aSerial[key(e)] = ++serial;
        m.a = !m.a;
        break;
      case 1: if (m.b) world.Del<B>(e); else world.Add<B>(e); m.b = !m.b; break;
      case 2: if (m.c) world.Del<C>(e); else world.Add<C>(e); m.c = !m.c; break;
      default:
        if (m.d) world.Del<D>(e);
        else world.Add<D>(e).value = dSerial[key(e)] = ++serial;
        m.d = !m.d;
    }
    // This has to stay the last step, because erasing the entry leaves m dangling.
    if (!m.a && !m.b && !m.c && !m.d) model.erase(key(e));  // the world ended it too
  };
  auto change = [&]() {
    // 0 makes an entity, 1 deletes one, 2 to 5 toggle A, B, C or D, and 6 packs. A 3, for example,
    // becomes component 1, which is B.
    const int what = int(random() % 7);
    // An empty model forces a new entity, since the pick below takes a remainder by the model's
    // size, which must not be zero.
    if (what == 0 || model.empty()) {
      const Entity e = world.NewEntity();
      handles[key(e)] = e;
      model[key(e)];
      for (int component = 0; component < 4; ++component)
        if (chance(45)) toggle(e, component);
      // A new entity that drew no component is still alive, unlike one that has lost its last. It
      // is ended by hand on both sides, so that the model holds just entities with components and
      // AliveCount can be compared with its size.
      if (model.count(key(e)) && !world.ComponentCount(e)) model.erase(key(e));
      if (!model.count(key(e))) world.DelEntity(e);
      return;
    }
    auto it = model.begin();
    // The model is picked from rather than the world, so only living entities are changed.
    std::advance(it, random() % model.size());
    const Entity e = handles[it->first];
    if (what == 1) {
      world.DelEntity(e);
      model.erase(it);
    } else if (what == 6) {
      world.Pack();  // does nothing inside a walk
    } else {
      toggle(e, what - 2);
    }
  };

  // Walks one filter, making changes as it goes, and checks the walk rule on every visit.
  std::function<void(int, int)> walk = [&](int which, int depth) {
    // The members are noted when the walk begins. A nested walk notes its own, so an entity can be
    // a newcomer to the outer walk and a member of the inner one.
    std::set<Key> before, visited;
    for (const auto& [k, m] : model)
      if (matches(which, m)) before.insert(k);
    auto visit = [&](Entity e, const A* a, const D* d) {
      // The model already includes changes made by earlier visits and nested walks, so this
      // catches a member that has left since the start.
      ASSERT_TRUE(model.count(key(e)) && matches(which, model[key(e)])) << "visited one that left";
      ASSERT_TRUE(before.count(key(e))) << "visited a newcomer";
      ASSERT_TRUE(visited.insert(key(e)).second) << "visited twice";
      // The pointer is null for filters that do not include A. The values are checked before any
      // change below, which may delete this entity or its component.
      if (a) {
        ASSERT_EQ(a->value, aSerial[key(e)]) << "the A of another entity";
      }
      if (d) {
        ASSERT_EQ(d->value, dSerial[key(e)]) << "the D of another entity";
      }
      for (int i = int(random() % 3); i > 0; --i) change();
      // Depth starts at 0 and stops at 2, so at most three walks are open at once, possibly over
      // the same filter.
      if (depth < 2 && chance(10)) walk(int(random() % 4), depth + 1);
    };
    // Both ways of walking are drawn at random, so an outer walk and a nested one can differ in
    // kind.
    const bool forEach = chance(50);
    switch (which) {
      case 0:
        if (forEach) ab.ForEach([&](Entity e, A& a, B&) { visit(e, &a, nullptr); });
        else for (auto entry : ab) visit(entry, &entry.Get<A>(), nullptr);
        break;
      case 1:
        if (forEach) dNotC.ForEach([&](Entity e, D& d) { visit(e, nullptr, &d); });
        else for (auto entry : dNotC) visit(entry, nullptr, &entry.Get<D>());
        break;
      case 2:
        if (forEach) c.ForEach([&](Entity e, C&) { visit(e, nullptr, nullptr); });
        else for (auto entry : c) visit(entry, nullptr, nullptr);
        break;
      default:
        if (forEach) aNotC.ForEach([&](Entity e, A& a) { visit(e, &a, nullptr); });
        else for (auto entry : aNotC) visit(entry, &entry.Get<A>(), nullptr);
    }
  };

  for (int round = 0; round < 500; ++round) {
    for (int i = int(random() % 8); i > 0; --i) change();
    walk(int(random() % 4), 0);
    // A fatal failure inside a lambda returns from that lambda alone, so the test has to check for
    // it here to stop.
    if (HasFatalFailure()) return;
    std::size_t expected[4] = {0, 0, 0, 0};
    // With no walk open, the expected counts are rebuilt from the model and each living entity's
    // values are compared once more.
    for (const auto& [k, m] : model) {
      for (int which = 0; which < 4; ++which) expected[which] += matches(which, m);
      const Entity e = handles[k];
      ASSERT_TRUE(world.IsAlive(e)) << "round " << round;
      if (m.a) {
        ASSERT_EQ(world.Get<A>(e).value, aSerial[k]) << "round " << round;
      }
      if (m.d) {
        ASSERT_EQ(world.Get<D>(e).value, dSerial[k]) << "round " << round;
      }
    }
    ASSERT_EQ(ab.Count(), expected[0]) << "round " << round;
    ASSERT_EQ(dNotC.Count(), expected[1]) << "round " << round;
    ASSERT_EQ(c.Count(), expected[2]) << "round " << round;
    ASSERT_EQ(aNotC.Count(), expected[3]) << "round " << round;
    // Catches entities that ended in the model but live on in the world, which the four filters
    // would miss if they had no matching component.
    ASSERT_EQ(world.AliveCount(), model.size()) << "round " << round;
  }
}

}  // namespace
}  // namespace shardshot
