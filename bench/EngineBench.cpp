// The engine loop's own cost: a frame over 10,000 objects with one updating component each.
// The component's update is a single add, so nearly all of the time is the engine's overhead
// (the call-in walk, fixed steps, routines, delayed calls, end-of-frame work).
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace shardshot;

namespace {
struct Counter : Component {
  SHARDSHOT_COMPONENT(Counter)
  long long ticks = 0;
  void Update() override { ++ticks; }
};

void BM_EngineFrame(benchmark::State& state) {
  Log::SetQuiet(true);
  Engine engine;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) engine.CreateObject("Obj").AddComponent<Counter>();
  engine.Step();  // everything starts
  for (auto _ : state) engine.Step();
  state.counters["objects"] = count;
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_EngineFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same with a fifth of the objects switched off: inactive objects must stay cheap.
void BM_EngineFrameWithInactive(benchmark::State& state) {
  Log::SetQuiet(true);
  Engine engine;
  for (int i = 0; i < 10000; ++i) {
    auto& o = engine.CreateObject("Obj");
    o.AddComponent<Counter>();
    if (i % 5 == 0) o.SetActive(false);
  }
  engine.Step();
  for (auto _ : state) engine.Step();
}
BENCHMARK(BM_EngineFrameWithInactive)->Unit(benchmark::kMillisecond);

// Creating and destroying objects every frame (debris, bullets).
void BM_EngineChurn(benchmark::State& state) {
  Log::SetQuiet(true);
  Engine engine;
  for (int i = 0; i < 10000; ++i) engine.CreateObject("Obj").AddComponent<Counter>();
  engine.Step();
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      auto& o = engine.CreateObject("Bullet");
      o.AddComponent<Counter>();
      engine.Destroy(o, 0.1f);
    }
    engine.Step();
  }
}
BENCHMARK(BM_EngineChurn)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
