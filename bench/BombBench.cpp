// A thrown bomb in the middle of a fight: twelve of the shipped enemies 7 to 11 units in front of
// the player's rig in the real level scene, and one bomb thrown from the HUD as the bomb button
// throws it. Two seconds later it blasts every body part within ten units at once: each part
// takes its damage, breaks its layers, throws its pieces and kills its enemy, all in one frame.
//   BM_BombBlast/0: the layered damage model; BM_BombBlast/1: the queue-fire model (every piece
//     of every enemy comes loose). Simulation milliseconds per frame over the frames after the
//     throw (the fuse, the blast and three seconds of falling bodies and pieces), p50, p99 and
//     max as counters, with the enemies the blast killed, the frames over 4 ms and the frame
//     the dearest one came after the throw, and the colliders within the blast's reach (it takes
//     the first 150); the goal is a p99 under 4 ms.
// Each runs once; a run is the same every time.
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
#include "engine/physics/Physics.h"
#include "engine/ui/UiModule.h"
#include "game/base/GEventPool.h"
#include "game/enemies/EnemyUc.h"
#include "game/props/BombExplosionUc.h"
#include "game/props/BombManager.h"
#include "game/screens/EmitterUc.h"
#include "game/startup/GamePhysics.h"

using namespace shardshot;

namespace {

constexpr int kEnemies = 12;
constexpr int kFramesAfterThrow = 5 * 60;  // the two-second fuse and three seconds after
constexpr const char* kTemplates[] = {"enemies/Blue", "enemies/Purple", "enemies/Desert", "enemies/Samurai"};

// The level scene, with the fight this benchmark sets up.
struct Level : BenchLevel {
  // Twelve enemies in three rows of four, 7 to 11 units ahead of the eye, facing it.
  std::vector<Ref<EnemyUc>> Spawn(bool queueFire) { return SpawnRows(kTemplates, kEnemies, 4, queueFire); }
};

void BM_BombBlast(benchmark::State& state) {
  const bool queueFire = state.range(0) != 0;
  std::vector<double> costs;
  int killed = 0;
  double blastMs = 0;
  int pausedFrames = 0;
  size_t overlapped = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Level level;
    auto enemies = level.Spawn(queueFire);
    level.engine->Step();  // their start-up
    EmitterUc* hud = level.engine->FindObjectOfType<EmitterUc>();
    if (!hud || enemies.size() != kEnemies) {
      state.SkipWithError("the HUD or an enemy template is missing");
      break;
    }
    BombManager::Initialize(1);
    costs.clear();
    pausedFrames = 0;
    state.ResumeTiming();
    hud->ThrowBomb();
    for (int frame = 0; frame < kFramesAfterThrow; ++frame) {
      BombExplosionUc* fuse = level.engine->FindObjectOfType<BombExplosionUc>();
      const bool fuseBurning = fuse != nullptr;
      // What the blast will find, seen from where the bomb lies a frame before it goes off.
      if (fuse) overlapped = Physics::OverlapSphere(fuse->GetTransform().Position(), BombExplosionUc::Radius).size();
      auto from = std::chrono::steady_clock::now();
      level.engine->Step();
      costs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count());
      if (fuseBurning && !level.engine->FindObjectOfType<BombExplosionUc>()) blastMs = costs.back();
      pausedFrames += level.engine->GetTime().timeScale == 0;
    }
    state.PauseTiming();
    killed = static_cast<int>(std::count_if(enemies.begin(), enemies.end(), [](const Ref<EnemyUc>& e) {
      return !e || e->GetDead();
    }));
    state.ResumeTiming();
  }
  state.counters["sim_p50_ms"] = Percentile(costs, 0.5);
  state.counters["sim_p99_ms"] = Percentile(costs, 0.99);
  state.counters["sim_max_ms"] = Percentile(costs, 1.0);
  state.counters["blast_frame_ms"] = blastMs;
  state.counters["enemies_killed"] = killed;
  // A bomb some enemy drops in the blast opens the bomb panel, which pauses the game: those
  // frames cost next to nothing.
  state.counters["paused_frames"] = pausedFrames;
  state.counters["colliders_in_reach"] = static_cast<double>(overlapped);
  // How the cost spreads: frames over the goal, and when the dearest came after the throw.
  state.counters["frames_over_4ms"] = static_cast<double>(std::count_if(costs.begin(), costs.end(), [](double ms) { return ms > 4; }));
  state.counters["dearest_frame"] = static_cast<double>(std::max_element(costs.begin(), costs.end()) - costs.begin());
}
BENCHMARK(BM_BombBlast)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
