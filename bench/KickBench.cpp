// The kick finale's flight in the real level scene: the shipped golem on its platforms, the
// power bar held full for its three seconds, then the leg's kick, the giant's flight at double
// game speed with its 36 shards thrown loose at once and its body pieces shed one every 0.05
// scaled seconds, the landing on a target and the three real seconds to the finale's end.
//   BM_KickFlight: simulation milliseconds per frame from the kick to the finale's end (or 8 s),
//     p50, p99 and max as counters, with the pieces that came loose, the multiplier stored and
//     the frames over 4 ms; the goal is a p99 under 4 ms.
// It runs once; a run is the same every time.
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
#include "engine/device/DeviceModule.h"
#include "engine/ecs/World.h"
#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/render/MeshHolder.h"
#include "engine/ui/UiModule.h"
#include "game/base/GEventPool.h"
#include "game/finales/EndGameBar.h"
#include "game/finales/EndGameLocationSystem.h"
#include "game/finales/EndGameRagdoll.h"
#include "game/level/EcsComponents.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/PlayStats.h"
#include "game/startup/EcsStartup.h"
#include "game/startup/GamePhysics.h"

using namespace shardshot;

namespace {

constexpr int kFlightFrames = 8 * 60;

// The level scene with the kick finale switched on for its level.
struct Level : BenchLevel {
  Level()
      : BenchLevel([] {
          AnalyticsManager::Instance()._endGameState = EndGameState::Yes;
          AnalyticsManager::Instance()._endGameFinale = EndGameFinale::Kick;
        }) {}
  ~Level() { AnalyticsManager::Instance()._endGameState = EndGameState::No; }
};

void BM_KickFlight(benchmark::State& state) {
  std::vector<double> costs;
  size_t loose = 0;
  int multiplier = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Level level;
    EcsStartup* startup = level.engine->FindObjectOfType<EcsStartup>();
    EndGameLocationSystem* system = startup ? startup->GetEndGameLocationSystem() : nullptr;
    if (!system || !system->Ragdoll() || !system->Bar()) {
      state.SkipWithError("the level has no kick finale");
      break;
    }
    KickEndGame::EndGameRagdoll& giant = *system->Ragdoll();
    // The rig has arrived; the bar is held full as the fastest fingers hold it.
    startup->GetWorld()->NewEntityWith(EndGameEvent{});
    for (int frame = 0; frame < 10 * 60 && !giant.Kicked(); ++frame) {
      system->Bar()->SetBarValue(1);
      level.engine->Step();
    }
    costs.clear();
    state.ResumeTiming();
    for (int frame = 0; frame < kFlightFrames && startup->GetWorld()->Count<WinEvent>() == 0; ++frame) {
      auto from = std::chrono::steady_clock::now();
      level.engine->Step();
      costs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count());
    }
    state.PauseTiming();
    loose = giant.Shards().size();
    for (const auto& piece : giant.bodySkinnedMeshRenderers) loose += piece && piece->GetComponent<MeshHolder>() ? 1 : 0;
    const auto& stored = PlayStats::Current().finaleMultipliers;
    multiplier = stored.empty() ? 0 : stored.back();
    state.ResumeTiming();
  }
  state.counters["sim_p50_ms"] = Percentile(costs, 0.5);
  state.counters["sim_p99_ms"] = Percentile(costs, 0.99);
  state.counters["sim_max_ms"] = Percentile(costs, 1.0);
  state.counters["frames"] = static_cast<double>(costs.size());
  state.counters["pieces_loose"] = static_cast<double>(loose);
  state.counters["multiplier"] = multiplier;
  state.counters["frames_over_4ms"] =
      static_cast<double>(std::count_if(costs.begin(), costs.end(), [](double ms) { return ms > 4; }));
}
BENCHMARK(BM_KickFlight)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
