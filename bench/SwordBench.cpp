// The sword finale's flight in the real level scene: the shipped stage placed far ahead of the
// rig, a full sword of 66 pieces assembled from as many fragments, fired by the launcher and
// flown straight down the middle of the corridor, collecting the coins on its line and shedding
// a piece every destroyTime, until it ends in a target (the finish gate, unless a fortress
// reaches the line first) and its pieces fall; the stage completes three seconds later.
//   BM_SwordFlight: simulation milliseconds per frame from the launch to the stage's completion,
//     p50, p99 and max as counters, with the frames flown, the coins collected, the pieces left
//     when the sword struck and the frames over 4 ms; the goal is a p99 under 4 ms.
// Each runs once; a run is the same every time (the seed is fixed).
#include <benchmark/benchmark.h>

#include "BenchLevel.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/GameSetup.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/device/DeviceModule.h"
#include "engine/device/ScriptedPointer.h"
#include "engine/ui/UiModule.h"
#include "game/base/GEventPool.h"
#include "game/economy/FragmentCounter.h"
#include "game/finales/FinaleStage.h"
#include "game/finales/Mortar.h"
#include "game/finales/SwordController.h"
#include "game/services/PlayStats.h"
#include "game/startup/GamePhysics.h"

using namespace shardshot;

namespace {

constexpr Vec3 kStage{0, 0, 200};
constexpr int kFragments = 66;

// The level scene, its shared random generator seeded for the same corridor every run.
struct Level : BenchLevel {
  Level() { engine->GetRandom().Seed(5); }
  ~Level() { FragmentCounter::ClearFragments(); }
};

void BM_SwordFlight(benchmark::State& state) {
  std::vector<double> costs;
  int flownFrames = 0, coins = 0, piecesAtStrike = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Level level;
    auto stageTemplate = level.resources.LoadTemplate("finales/SwordFinale");
    if (!stageTemplate) {
      state.SkipWithError("finales/SwordFinale did not load");
      break;
    }
    SceneObject& root = stageTemplate->Instantiate(*level.engine, kStage, math::Identity());
    level.engine->Step();
    auto* stage = root.GetComponent<EndGame::FinaleStage>();
    auto* sword = root.GetComponentInChildren<EndGame::SwordController>();
    if (!stage || !sword) {
      state.SkipWithError("the stage has no FinaleStage or no sword");
      break;
    }
    FragmentCounter::ClearFragments();
    for (int i = 0; i < kFragments; ++i) FragmentCounter::AddFragment();
    bool fired = false;
    root.GetComponentInChildren<EndGame::Mortar>()->rotateCompleteEvent.listeners.AddListener([&] { fired = true; });
    stage->Begin();
    // Assembly by a tap every third frame, then the load and the launcher's turn.
    for (int f = 0; f < 20 * 60 && !fired; ++f) {
      if (sword->IsCreating() && f % 3 == 0) level.finger->Tap({360, 900});
      level.engine->Step();
    }
    const int coinsBefore = PlayStats::Current().swordCoins;
    Ref<SceneObject> swordObject = sword->Object().GetRef();
    costs.clear();
    flownFrames = 0;
    piecesAtStrike = 0;
    state.ResumeTiming();
    for (int frame = 0; frame < 30 * 60 && !stage->Completed(); ++frame) {
      if (swordObject) piecesAtStrike = sword->CurrentShardsCount();
      auto from = std::chrono::steady_clock::now();
      level.engine->Step();
      costs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count());
      if (swordObject) ++flownFrames;
    }
    state.PauseTiming();
    coins = PlayStats::Current().swordCoins - coinsBefore;
    state.ResumeTiming();
  }
  state.counters["sim_p50_ms"] = Percentile(costs, 0.5);
  state.counters["sim_p99_ms"] = Percentile(costs, 0.99);
  state.counters["sim_max_ms"] = Percentile(costs, 1.0);
  state.counters["frames"] = static_cast<double>(costs.size());
  state.counters["flown_frames"] = flownFrames;
  state.counters["coins"] = coins;
  state.counters["pieces_at_strike"] = piecesAtStrike;
  state.counters["frames_over_4ms"] =
      static_cast<double>(std::count_if(costs.begin(), costs.end(), [](double ms) { return ms > 4; }));
}
BENCHMARK(BM_SwordFlight)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
