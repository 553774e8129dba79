/*
 * Runs the render step: the builder fills one reused frame from the scene, the overlay sources
 * append to it in order, and the backend draws it. A NullBackend stands in wherever there is no
 * real one, so the other methods call the backend without a null check.
 */
#include "engine/render/RenderModule.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/GlBackend.h"
#include "engine/render/Light.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel3D.h"

namespace shardshot {

RenderModule::RenderModule() : _backend(std::make_unique<NullBackend>()) {}

// The window is copied into the member before the parameter is moved on, so the module holds its
// own reference to it.
RenderModule::RenderModule(std::shared_ptr<Window> window, int samples) : _window(window) {
  if (auto gl = GlBackend::Create(std::move(window), samples)) {
    _backend = std::move(gl);
    _hasPicture = true;
  } else {
    Log::Error("RenderModule: no GL rendering; frames will not be drawn");
    _backend = std::make_unique<NullBackend>();
  }
}

RenderModule::RenderModule(std::unique_ptr<RenderBackend> backend)
    : _backend(backend ? std::move(backend) : std::make_unique<NullBackend>()) {
  _hasPicture = dynamic_cast<NullBackend*>(_backend.get()) == nullptr;
}

RenderModule::~RenderModule() {
  _backend.reset();  // before the window and its context go
}

void RenderModule::AddOverlaySource(OverlaySource* source, int order) {
  if (!source) return;
  // Adding a source again moves it to its new order instead of drawing it twice.
  RemoveOverlaySource(source);
  // upper_bound lands after equal orders: adding order 0 to a list with orders 0 and 5 inserts
  // between them.
  auto at = std::upper_bound(_sources.begin(), _sources.end(), order,
                             [](int o, const Source& s) { return o < s.order; });
  _sources.insert(at, {source, order});
}

void RenderModule::RemoveOverlaySource(OverlaySource* source) {
  std::erase_if(_sources, [source](const Source& s) { return s.source == source; });
}

std::optional<Screenshot> RenderModule::CaptureLastFrame() { return _backend->CaptureLastFrame(); }

bool RenderModule::SaveScreenshot(const std::string& path) {
  auto shot = CaptureLastFrame();
  if (!shot) {
    Log::Error("{}: no screenshot, nothing was drawn{}", path, _hasPicture ? " yet" : " (no picture headless)");
    return false;
  }
  if (!shot->SavePng(path)) return false;
  Log::Info("Screenshot {}x{} written to {}", shot->width, shot->height, path);
  return true;
}

void RenderModule::Render(Engine& engine) {
  const Input& input = Input::Of(engine);
  _builder.Build(engine, _settings, input.ScreenWidth(), input.ScreenHeight(), _frame);
  // A copy: a source may add or remove sources while it builds.
  std::vector<Source> sources = _sources;
  // Sources added or removed during this loop take effect from the next frame.
  for (const Source& s : sources) s.source->BuildOverlay(_frame.overlay, _frame.width, _frame.height);
  // Under a HUD rectangle that covers the whole screen the scene would be drawn for nothing.
  if (_frame.overlay.coversScene) {
    _frame.hasCamera = false;
    _frame.drawSky = false;
    _frame.clearColor = {0, 0, 0, 1};
  }
  _backend->Draw(_frame);
}

void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Add<MeshRenderer>();
  registry.Add<MeshHolder>();
  registry.Add<Camera>();
  registry.Add<Light>();
  registry.Add<Environment>();
  registry.Add<ParticleSystem>();
  registry.Add<Outline>();
  registry.Add<TextLabel3D>();
}

}  // namespace shardshot
