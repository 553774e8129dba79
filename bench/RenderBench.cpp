// Frame cost of a busy level at the phone's 720x1280: 5,000 voxel cubes in many colours, a
// particle burst keeping about 200 particles alive and a HUD overlay with a panel and text,
// drawn offscreen with OpenGL ES (Mesa's llvmpipe on the processor here). A frame is timed from
// the start of the engine step until the GPU has finished it. The gathering alone (null
// backend) shows what the processor spends before any GL call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceModule.h"
#include "engine/render/Camera.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderModule.h"

namespace shardshot {
namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// A HUD stand-in: a translucent panel, a score line of text and a button.
class BenchHud : public OverlaySource {
 public:
  void BuildOverlay(OverlayList& out, int width, int height) override {
    OverlayBatch& plain = out.batches.emplace_back();
    Rect(plain, {30, 30}, {width - 30.0f, 200}, {0.1f, 0.14f, 0.32f, 0.7f});
    Rect(plain, {160, height - 220.0f}, {width - 160.0f, height - 110.0f}, {0.25f, 0.8f, 0.35f, 1});
    if (!_font) return;
    OverlayBatch& text = out.batches.emplace_back();
    text.image = _font->Atlas();
    _quads.clear();
    _font->Layout("LEVEL 12   1250$\nENEMIES 7 / 9", TextAlign::Left, _quads);
    const float s = 0.75f;
    for (const FontAtlas::Quad& q : _quads) {
      Vec2 a = Vec2(60, 60) + q.min * s, b = Vec2(60, 60) + q.max * s;
      Quad(text, a, b, q.uvMin, q.uvMax, Color(1));
    }
  }

 private:
  static void Quad(OverlayBatch& batch, Vec2 a, Vec2 b, Vec2 uvA, Vec2 uvB, const Color& c) {
    OverlayVertex tl{a, uvA, c}, tr{{b.x, a.y}, {uvB.x, uvA.y}, c}, br{b, uvB, c}, bl{{a.x, b.y}, {uvA.x, uvB.y}, c};
    for (const OverlayVertex& v : {tl, tr, br, tl, br, bl}) batch.vertices.push_back(v);
  }
  static void Rect(OverlayBatch& batch, Vec2 a, Vec2 b, const Color& c) { Quad(batch, a, b, {0, 0}, {1, 1}, c); }

  std::shared_ptr<FontAtlas> _font = FontAtlas::Default();
  std::vector<FontAtlas::Quad> _quads;
};

// The scene: a camera looking down on a field of 5,000 small cubes in 40 x 125 rows, all in view.
void BuildScene(Engine& engine) {
  SceneObject& camera = engine.CreateObject("Main Camera");
  camera.SetTag("MainCamera");
  camera.GetTransform().SetPosition(Vec3(0, 15, -13));
  camera.GetTransform().LookAt(Vec3(0, 0, 12));
  camera.AddComponent<Camera>();
  SceneObject& sun = engine.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles(Vec3(50, -40, 0));
  sun.AddComponent<Light>();

  for (int i = 0; i < 5000; ++i) {
    int x = i % 40, z = i / 40;
    SceneObject& cube = engine.CreateObject("Voxel");
    cube.GetTransform().SetPosition(Vec3((x - 19.5f) * 0.3f, 0.15f + 0.1f * std::sin(i * 0.7f), z * 0.25f));
    cube.GetTransform().SetLocalScale(Vec3(0.25f));
    Color c(0.5f + 0.5f * std::sin(i * 0.37f), 0.5f + 0.5f * std::sin(i * 0.11f + 2), 0.5f + 0.5f * std::sin(i * 0.05f + 4), 1);
    cube.AddComponent<MeshRenderer>(Primitives::Cube(), Material::Lit(c));
  }

  SceneObject& burst = engine.CreateObject("Burst");
  burst.GetTransform().SetPosition(Vec3(0, 1, 12));
  burst.GetTransform().SetEulerAngles(Vec3(-90, 0, 0));
  auto& particles = burst.AddComponent<ParticleSystem>(ParticlePreset::Explosion);
  particles.burst.count = 200;
  particles.burst.lifetimeMin = particles.burst.lifetimeMax = 1.0f;
  particles.repeatInterval = 1.0f;  // a new burst as the last one dies: always 200 particles
}

// An engine drawing the benchmark scene offscreen with `samples` multisampling (-1: as the
// renderer chooses, on llvmpipe one sample and the edge pass).
struct OffscreenRig {
  explicit OffscreenRig(int samples) {
    Log::SetQuiet(true);
    WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.offscreen = true;
    window = Window::Open(options);
    if (!window) return;
    engine.AddModule(std::make_unique<DeviceModule>(window));
    auto module = std::make_unique<RenderModule>(window, samples);
    render = module.get();
    engine.AddModule(std::move(module));
    engine.SetRendering(true);
    render->AddOverlaySource(&hud);
    BuildScene(engine);
    engine.RunFrames(60);  // warm up: uploads, particles in flight
    render->WaitForGpu();
  }
  Engine engine;
  std::shared_ptr<Window> window;
  RenderModule* render = nullptr;
  BenchHud hud;
};

// One frame at a time: from the engine step until the GPU is done with it.
void BM_RenderFrame(benchmark::State& state) {
  OffscreenRig rig(static_cast<int>(state.range(0)));
  if (!rig.render) return state.SkipWithError("no offscreen GL context");
  for (auto _ : state) {
    rig.engine.Step();
    rig.render->WaitForGpu();
  }
  state.counters["instances"] = static_cast<double>(rig.render->LastFrame().InstanceCount());
  state.counters["drawCalls"] = rig.render->DrawCalls();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderFrame)->ArgName("samples")->Arg(0)->Arg(4)->Arg(-1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames back to back as a running game makes them: the GPU finishes one frame while the next
// is gathered. Timed per batch of 8 frames; fps counts frames.
void BM_RenderFramesPipelined(benchmark::State& state) {
  OffscreenRig rig(static_cast<int>(state.range(0)));
  if (!rig.render) return state.SkipWithError("no offscreen GL context");
  constexpr int kBatch = 8;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) rig.engine.Step();
    rig.render->WaitForGpu();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations() * kBatch), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderFramesPipelined)->ArgName("samples")->Arg(0)->Arg(4)->Arg(-1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scene gathered into a frame without drawing: the processor's share.
void BM_GatherFrame(benchmark::State& state) {
  Log::SetQuiet(true);
  Engine engine;
  engine.AddModule(std::make_unique<DeviceModule>(kWidth, kHeight));
  auto module = std::make_unique<RenderModule>();
  RenderModule& render = *module;
  engine.AddModule(std::move(module));
  engine.SetRendering(true);
  BenchHud hud;
  render.AddOverlaySource(&hud);
  BuildScene(engine);
  engine.RunFrames(60);
  for (auto _ : state) engine.Step();
  state.counters["instances"] = static_cast<double>(render.LastFrame().InstanceCount());
}
BENCHMARK(BM_GatherFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shardshot

BENCHMARK_MAIN();
