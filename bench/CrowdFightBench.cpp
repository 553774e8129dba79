// How a fight's cost grows with its enemies: N of the shipped enemies (four templates in turn) in
// rows of eight in front of the player's rig in the real level scene, switched to the queue-fire
// model, walking at the player, and a minigun shot every frame through the game's own shot path:
// the aim ray with the game's shot mask, then the hit part's own shot, aimed at one of the
// standing pieces of the nearest enemy still alive. A shot that meets an enemy's core kills it, so
// the front rows die first and the fight thins out over the run as it does in play, and every
// broken piece flies.
//   BM_CrowdFight/N: ten seconds of that fight. Counters: simulation milliseconds per frame
//     (mean, p50, p99, max), the enemies killed and the pieces released over the run, and the
//     mean frame cost per enemy. The iteration time is the fight's simulation time alone (the
//     set-up is left out), so Google Benchmark's complexity fit over N states how the fight's cost
//     grows; the goal is no faster than linear from 12 to 48.
// Each size runs once; a run is the same every time.
#include <benchmark/benchmark.h>

#include "BenchLevel.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "game/enemies/SmartBodyColliderUc.h"
#include "game/services/PlayStats.h"

using namespace shardshot;

namespace {

constexpr int kFightFrames = 10 * 60;
constexpr int kPerRow = 8;
constexpr const char* kTemplates[] = {"enemies/Blue", "enemies/Purple", "enemies/Desert", "enemies/Samurai"};
// The layers the game's aim ray meets (content/data/Shoot.json).
constexpr unsigned kShootMask = Layers::Mask(Layers::Default) | Layers::Mask(Layers::VisiblePart) | Layers::Mask(Layers::Enemy);
constexpr float kAimReach = 30;

// The living enemy nearest the eye, if any.
EnemyUc* Nearest(const std::vector<Ref<EnemyUc>>& enemies, const Vec3& eye) {
  EnemyUc* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (const Ref<EnemyUc>& ref : enemies) {
    EnemyUc* e = ref.Get();
    if (!e || e->GetDead()) continue;
    const float d = glm::distance(e->GetTransform().Position(), eye);
    if (d < best) best = d, nearest = e;
  }
  return nearest;
}

// One of the standing pieces of `enemy`, to aim at; nothing when none is left.
std::optional<Vec3> AimPoint(EnemyUc& enemy) {
  std::vector<Vec3> points;
  for (SmartBodyColliderUc* part : enemy.Object().GetComponentsInChildren<SmartBodyColliderUc>())
    for (const auto& piece : part->Parts())
      points.push_back(piece.SkinnedMesh ? piece.SkinnedMesh->GetTransform().Position() : part->GetTransform().Position());
  if (points.empty()) return std::nullopt;
  return points[static_cast<size_t>(Random::Get().Range(0, static_cast<int>(points.size())))];
}

// One shot as the gun resolves it: the aim ray, then the enemy part it met takes the shot.
void Shoot(const Vec3& eye, const Vec3& target) {
  const Ray ray{eye, math::SafeNormalize(target - eye)};
  auto hit = Physics::Raycast(ray.origin, ray.direction, kAimReach, kShootMask);
  if (!hit || !hit->object || hit->object->Tag() != "Enemy") return;
  if (auto* part = hit->object->GetComponent<SmartBodyColliderUc>()) part->Shoot(ray);
}

void BM_CrowdFight(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<double> costs;
  int killed = 0, released = 0;
  for (auto _ : state) {
    BenchLevel level;
    auto enemies = level.SpawnRows(kTemplates, count, kPerRow, true);
    if (static_cast<int>(enemies.size()) != count) {
      state.SkipWithError("an enemy template is missing");
      break;
    }
    level.engine->Step();  // their start-up
    PlayStats::Current() = {};
    costs.clear();
    const Vec3 eye = level.Eye();
    for (int frame = 0; frame < kFightFrames; ++frame) {
      EnemyUc* target = Nearest(enemies, eye);
      const std::optional<Vec3> aim = target ? AimPoint(*target) : std::nullopt;
      auto from = std::chrono::steady_clock::now();
      if (aim) Shoot(eye, *aim);
      level.engine->Step();
      costs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count());
    }
    state.SetIterationTime(std::accumulate(costs.begin(), costs.end(), 0.0) / 1000);
    killed = static_cast<int>(std::count_if(enemies.begin(), enemies.end(), [](const Ref<EnemyUc>& e) {
      return !e || e->GetDead();
    }));
    released = PlayStats::Current().piecesReleased;
  }
  const double mean = costs.empty() ? 0 : std::accumulate(costs.begin(), costs.end(), 0.0) / static_cast<double>(costs.size());
  state.SetComplexityN(count);
  state.counters["sim_mean_ms"] = mean;
  state.counters["sim_p50_ms"] = Percentile(costs, 0.5);
  state.counters["sim_p99_ms"] = Percentile(costs, 0.99);
  state.counters["sim_max_ms"] = Percentile(costs, 1.0);
  state.counters["per_enemy_ms"] = mean / count;
  state.counters["enemies_killed"] = killed;
  state.counters["pieces_released"] = released;
}
BENCHMARK(BM_CrowdFight)
    ->Arg(1)->Arg(4)->Arg(12)->Arg(24)->Arg(48)
    ->Complexity(benchmark::oN)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
