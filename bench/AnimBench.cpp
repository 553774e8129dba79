// Animating and skinning a crowd: 30 voxel humanoids walking, their puppets in kinematic mode.
// Each frame poses every animated skeleton, puts the puppet bodies on it, and asks every piece
// for the mesh it is drawn with (what the renderer and the renderer raycast do). The physics
// variant runs the whole engine frame with the physics world taking in the moved bodies.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/anim/AnimController.h"
#include "engine/anim/AnimLibrary.h"
#include "engine/anim/AnimRegistration.h"
#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/anim/VoxelHumanoid.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderModule.h"

using namespace shardshot;

namespace {

void BM_WalkingCrowd(benchmark::State& state) {
  Log::SetQuiet(true);
  auto& registry = ComponentRegistry::Global();
  RegisterPhysicsComponents(registry);
  RegisterRenderComponents(registry);
  RegisterAnimComponents(registry);
  Resources resources(std::filesystem::path(SHARDSHOT_SOURCE_DIR) / "content");
  Engine engine;
  bool physics = state.range(1) != 0;
  if (physics) engine.AddModule(std::make_unique<PhysicsWorld>());
  ContentErrors errors;
  Template figure(VoxelHumanoid::Build(nlohmann::json{{"mode", "Kinematic"}}, "bench", "", errors), "bench");
  const int count = static_cast<int>(state.range(0));
  std::vector<SkinnedMeshRenderer*> pieces;
  for (int i = 0; i < count; ++i) {
    SceneObject& o = figure.Instantiate(engine, Vec3((i % 6) * 1.5f, 0, (i / 6) * 1.5f), math::Identity());
    o.GetComponentInChildren<AnimController>()->SetFloat("Offset", i / static_cast<float>(count));
    for (auto* p : o.GetComponentsInChildren<SkinnedMeshRenderer>()) pieces.push_back(p);
  }
  engine.RunFrames(3);
  for (auto _ : state) {
    engine.Step();
    for (SkinnedMeshRenderer* p : pieces) benchmark::DoNotOptimize(p->DrawnMesh());
  }
  state.counters["figures"] = count;
  state.counters["pieces"] = static_cast<double>(pieces.size());
  state.SetItemsProcessed(state.iterations() * count);
  AnimLibrary::ClearCache();
}
BENCHMARK(BM_WalkingCrowd)->Args({30, 0})->Args({30, 1})->ArgNames({"figures", "physics"})->Unit(benchmark::kMillisecond);

// One controller's evaluation alone: state machine, sampling and writing a skeleton's pose.
void BM_ControllerEvaluate(benchmark::State& state) {
  Log::SetQuiet(true);
  auto& registry = ComponentRegistry::Global();
  RegisterPhysicsComponents(registry);
  RegisterRenderComponents(registry);
  RegisterAnimComponents(registry);
  Resources resources(std::filesystem::path(SHARDSHOT_SOURCE_DIR) / "content");
  Engine engine;
  ContentErrors errors;
  Template figure(VoxelHumanoid::Build(nlohmann::json{{"puppet", false}}, "bench", "", errors), "bench");
  SceneObject& o = figure.Instantiate(engine);
  auto* animator = o.GetComponentInChildren<AnimController>();
  for (auto _ : state) animator->Evaluate(1.0f / 60);
  AnimLibrary::ClearCache();
}
BENCHMARK(BM_ControllerEvaluate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
