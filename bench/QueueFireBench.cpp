// The heaviest queue-gun fight: twelve of the shipped enemies in front of the player's rig in the
// real level scene, switched to the queue-fire model, and a minigun shot every frame (the gun
// system fires at most one a frame): the aim ray meets a body part, the part follows the ray to
// the piece it breaks and the piece flies. Every second one enemy dies, which throws all its
// pieces at once, so the busiest seconds have hundreds of loose pieces in the air.
//   BM_QueueFireStartUp: instantiating the twelve enemies and running their start-up (the frame
//     they first run); the goal is that a queue-fire enemy costs next to nothing until it is hit.
//   BM_QueueFireFight: simulation milliseconds per frame over twelve seconds of that fight
//     (p50, p99, max as counters); the goal is a p99 under 4 ms.
// Each runs a few times; the counters are from the last run.
#include <benchmark/benchmark.h>

#include "BenchLevel.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/GameSetup.h"
#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/device/DeviceModule.h"
#include "engine/physics/Physics.h"
#include "game/startup/GamePhysics.h"
#include "engine/ui/UiModule.h"
#include "game/base/GEventPool.h"
#include "game/enemies/EnemyUc.h"
#include "game/enemies/SmartBodyColliderUc.h"
#include "game/services/PlayStats.h"

using namespace shardshot;

namespace {

constexpr int kEnemies = 12;
constexpr int kFightFrames = 12 * 60;
constexpr int kFramesPerDeath = 60;
constexpr const char* kTemplates[] = {"enemies/Blue", "enemies/Purple", "enemies/Desert", "enemies/Samurai"};

// The level scene, with the fight this benchmark sets up.
struct Level : BenchLevel {
  // Twelve enemies in three rows of four, 7 to 11 units ahead of the eye, facing it, switched to
  // the queue-fire model before their first frame as spawning does.
  std::vector<Ref<EnemyUc>> Spawn() { return SpawnRows(kTemplates, kEnemies, 4, true); }
};

// One minigun shot at a piece of `enemy` still standing: the aim ray as the gun casts it, then
// the hit part's own shot.
void Shoot(const Vec3& eye, EnemyUc& enemy) {
  std::vector<SmartBodyColliderUc*> parts;
  for (SmartBodyColliderUc* part : enemy.Object().GetComponentsInChildren<SmartBodyColliderUc>())
    if (!part->Parts().empty()) parts.push_back(part);
  if (parts.empty()) return;
  SmartBodyColliderUc& part = *parts[Random::Get().Range(0, static_cast<int>(parts.size()))];
  const auto& pieces = part.Parts();
  const auto& piece = pieces[Random::Get().Range(0, static_cast<int>(pieces.size()))];
  Vec3 target = piece.SkinnedMesh ? piece.SkinnedMesh->GetTransform().Position() : part.GetTransform().Position();
  Ray ray{eye, math::SafeNormalize(target - eye)};
  auto hit = Physics::Raycast(ray.origin, ray.direction, 20, Layers::Mask(Layers::Default) | Layers::Mask(Layers::Enemy));
  if (!hit || !hit->object) return;
  if (auto* hitPart = hit->object->GetComponent<SmartBodyColliderUc>()) hitPart->Shoot(ray);
}

void BM_QueueFireStartUp(benchmark::State& state) {
  double ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Level level;
    state.ResumeTiming();
    auto from = std::chrono::steady_clock::now();
    auto enemies = level.Spawn();
    level.engine->Step();  // their start-up
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    benchmark::DoNotOptimize(enemies.data());
    state.PauseTiming();
    if (enemies.size() != kEnemies) state.SkipWithError("an enemy template is missing");
    size_t pieces = 0;
    for (const auto& e : enemies)
      for (SmartBodyColliderUc* part : e->Object().GetComponentsInChildren<SmartBodyColliderUc>())
        pieces += part->Parts().size();
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["startup_ms"] = ms;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_QueueFireStartUp)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_QueueFireFight(benchmark::State& state) {
  std::vector<double> costs;
  int released = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Level level;
    auto enemies = level.Spawn();
    level.engine->Step();
    PlayStats::Current() = {};
    costs.clear();
    state.ResumeTiming();
    Vec3 eye = level.Eye();
    for (int frame = 0; frame < kFightFrames; ++frame) {
      std::vector<EnemyUc*> alive;
      for (const auto& e : enemies)
        if (e && !e->GetDead()) alive.push_back(e.Get());
      auto from = std::chrono::steady_clock::now();
      if (!alive.empty()) {
        Shoot(eye, *alive[frame % alive.size()]);
        if (frame % kFramesPerDeath == kFramesPerDeath - 1) alive.front()->Destroy();
      }
      level.engine->Step();
      costs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count());
    }
    released = PlayStats::Current().piecesReleased;
  }
  state.counters["sim_p50_ms"] = Percentile(costs, 0.5);
  state.counters["sim_p99_ms"] = Percentile(costs, 0.99);
  state.counters["sim_max_ms"] = Percentile(costs, 1.0);
  state.counters["pieces_released"] = released;
}
BENCHMARK(BM_QueueFireFight)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
