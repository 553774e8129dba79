#pragma once
// Rendering in the frame: at the render step it gathers what the main camera sees, adds every
// registered HUD overlay on top, and hands the frame to its backend (GLES in a window or
// offscreen, or nothing at all headless). It holds the scene's sky, ambient light and fog.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/EngineModule.h"
#include "engine/device/Window.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screenshot.h"

namespace shardshot {

class RenderModule : public EngineModule {
 public:
  /// Draws nothing (headless without a picture); frames are still gathered.
  RenderModule();
  /// Draws with OpenGL ES into `window`; draws nothing, with a log line, if GL cannot start.
  /// `samples` is the multisampling level; -1 leaves it to the renderer (4x on a GPU, an
  /// edge pass instead on a processor-side GL).
  explicit RenderModule(std::shared_ptr<Window> window, int samples = -1);
  /// Draws with the given backend.
  explicit RenderModule(std::unique_ptr<RenderBackend> backend);
  ~RenderModule() override;

  /// True when frames become pictures (the GL backend).
  bool HasPicture() const { return _hasPicture; }
  /// The scene's sky, ambient light and fog (an Environment component sets them).
  RenderSettings& Settings() { return _settings; }

  /// Draws `source` over the scene every frame, lower `order` first, equal ones as added.
  void AddOverlaySource(OverlaySource* source, int order = 0);
  void RemoveOverlaySource(OverlaySource* source);

  /// The picture of the last drawn frame, if this backend makes pictures.
  std::optional<Screenshot> CaptureLastFrame();
  /// Writes the last frame to a PNG; false (with a log line) when there is none.
  bool SaveScreenshot(const std::string& path);
  /// What was gathered for the last frame.
  const RenderFrame& LastFrame() const { return _frame; }
  /// GPU draw calls of the last frame (0 for the null backend).
  int DrawCalls() const { return _backend->DrawCalls(); }
  /// Waits for the GPU to finish the frames handed to it.
  void WaitForGpu() { _backend->Finish(); }

  /// Frame step 7: gathers the frame, adds the overlays and draws.
  void Render(Engine& engine) override;

 private:
  struct Source {
    OverlaySource* source;
    int order;
  };
  std::shared_ptr<Window> _window;  // kept alive while the backend uses its GL context
  std::unique_ptr<RenderBackend> _backend;
  bool _hasPicture = false;
  RenderSettings _settings;
  FrameBuilder _builder;
  RenderFrame _frame;
  std::vector<Source> _sources;
};

/// Adds the render components (MeshRenderer, MeshHolder, Camera, Light, Environment,
/// ParticleSystem, Outline, TextLabel3D) to `registry` so templates can name them.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace shardshot
