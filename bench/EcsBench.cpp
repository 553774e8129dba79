// Entity store costs: filter walks over a level-sized crowd, entity churn, deleting while
// walking, and the one-frame event traffic a system group clears every run.
#include "engine/ecs/Filter.h"
#include "engine/ecs/SystemGroup.h"
#include "engine/ecs/World.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace shardshot {
namespace {

struct Position {
  float x = 0, y = 0, z = 0;
};
struct Velocity {
  float x = 0, y = 0, z = 0;
};
struct Frozen {};
struct Hit {
  int count = 0;
};

constexpr float kStep = 0.02f;

void Move(Position& p, const Velocity& v) {
  p.x += v.x * kStep;
  p.y += v.y * kStep;
  p.z += v.z * kStep;
}

// `count` entities with a position and a velocity.
void MakeMovers(World& world, int count) {
  for (int i = 0; i < count; ++i) {
    const Entity e = world.NewEntityWith(Position{float(i), 0, 0});
    world.Add<Velocity>(e) = Velocity{1, 2, 3};
  }
}

// A full walk touching both components through ForEach, the way hot systems walk.
void BM_ForEachTwoComponents(benchmark::State& state) {
  World world;
  MakeMovers(world, int(state.range(0)));
  Filter<Position, Velocity> movers(world);
  world.Pack();
  for (auto _ : state) {
    movers.ForEach([](Entity, Position& p, const Velocity& v) { Move(p, v); });
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ForEachTwoComponents)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// The same walk as a range-for over entries.
void BM_RangeForTwoComponents(benchmark::State& state) {
  World world;
  MakeMovers(world, int(state.range(0)));
  Filter<Position, Velocity> movers(world);
  world.Pack();
  for (auto _ : state) {
    for (auto mover : movers) Move(mover.Get<Position>(), mover.Get<Velocity>());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RangeForTwoComponents)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// The same walk before any packing, or for a filter that owns no pool: every component is
// found through the sparse tables.
void BM_RangeForLookingUp(benchmark::State& state) {
  World world;
  MakeMovers(world, int(state.range(0)));
  Filter<Position> owner(world);  // owns the Position pool, so `movers` can't pack it
  Filter<Position, Velocity> movers(world);
  world.Pack();
  for (auto _ : state) {
    for (auto mover : movers) Move(mover.Get<Position>(), mover.Get<Velocity>());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RangeForLookingUp)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// A walk over a world that also holds rejected entities and ones made and deleted in between.
void BM_ForEachMixedWorld(benchmark::State& state) {
  const int count = int(state.range(0));
  World world;
  std::vector<Entity> spare;
  for (int i = 0; i < count; ++i) {
    const Entity e = world.NewEntityWith(Position{float(i), 0, 0});
    world.Add<Velocity>(e) = Velocity{1, 2, 3};
    if (i % 4 == 0) world.Add<Frozen>(e);
    spare.push_back(world.NewEntityWith(Velocity{}));
  }
  for (std::size_t i = 0; i < spare.size(); i += 2) world.DelEntity(spare[i]);
  Filter<Inc<Position, Velocity>, Exc<Frozen>> movers(world);
  world.Pack();
  for (auto _ : state) {
    movers.ForEach([](Entity, Position& p, const Velocity& v) { Move(p, v); });
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * movers.Count());
}
BENCHMARK(BM_ForEachMixedWorld)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Creating entities with two components and deleting them again, with a filter watching.
void BM_EntityChurn(benchmark::State& state) {
  const int batch = int(state.range(0));
  World world;
  Filter<Position, Velocity> movers(world);
  std::vector<Entity> made(batch);
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      made[i] = world.NewEntityWith(Position{});
      world.Add<Velocity>(made[i]);
    }
    for (int i = batch - 1; i >= 0; --i) world.DelEntity(made[i]);
    benchmark::DoNotOptimize(movers.Count());
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_EntityChurn)->Arg(1'000)->Unit(benchmark::kMicrosecond);

// Deleting every entity while walking the filter over them, as a system consuming events does.
void BM_DeleteWhileWalking(benchmark::State& state) {
  const int batch = int(state.range(0));
  World world;
  Filter<Hit> hits(world);
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) world.NewEntityWith(Hit{i});
    for (Entity e : hits) world.DelEntity(e);
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_DeleteWhileWalking)->Arg(1'000)->Unit(benchmark::kMicrosecond);

// A group run that clears one-frame events sent between runs.
void BM_OneFrameRemoval(benchmark::State& state) {
  const int events = int(state.range(0));
  World world;
  SystemGroup group(world);
  group.OneFrame<Hit>();
  group.Init();
  for (auto _ : state) {
    for (int i = 0; i < events; ++i) world.NewEntityWith(Hit{i});
    group.Run();
  }
  state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_OneFrameRemoval)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace shardshot

BENCHMARK_MAIN();
