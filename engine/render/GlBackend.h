#pragma once
// The OpenGL ES 3.0 renderer. Each frame: opaque batches lit by the sun and the ambient
// hemisphere with fog (small meshes such as voxel cubes merged into one draw per batch on the
// processor, larger ones instanced), outlines, the sky gradient behind them, transparent and
// additive batches back to front, 3D text, then the HUD overlay, all into a multisampled
// framebuffer that is resolved into the picture of the last frame and shown in the window.
// The GL calls are here; the shader sources are in GlShaders.h and the processor's merging of
// small meshes in MeshMerger, which needs no GL and is tested without a context.
#include <memory>

#include "engine/device/Window.h"
#include "engine/render/RenderBackend.h"

namespace shardshot {

class GlBackend : public RenderBackend {
 public:
  /// Uses `window`'s current GL context; null (with a log line) when the shaders or the
  /// framebuffer cannot be made. `samples` is the multisampling level (0: none).
  static std::unique_ptr<GlBackend> Create(std::shared_ptr<Window> window, int samples = 4);
  ~GlBackend() override;

  void Draw(const RenderFrame& frame) override;
  std::optional<Screenshot> CaptureLastFrame() override;
  void Finish() override;
  int DrawCalls() const override;

 private:
  struct Impl;
  explicit GlBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace shardshot
