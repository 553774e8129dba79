#pragma once
// The OpenGL ES 3.0 renderer. Each frame: opaque batches lit by the sun and the ambient
// hemisphere with fog (small meshes such as voxel cubes merged into one draw per batch on the
// processor, larger ones instanced), outlines, the sky gradient behind them, transparent and
// additive batches back to front, 3D text, then the HUD overlay, all into a multisampled
// framebuffer that is resolved into the picture of the last frame and shown in the window. On a
// processor-side GL the scene is drawn without multisampling and an edge pass softens its
// stair-stepped edges before the HUD goes on top. Every program and each GL state it is drawn
// with is used once behind the first frame (the warm-up), so that the driver builds its
// variants there and not in the middle of play.
// The GL calls are here; the shader sources are in GlShaders.h and the processor's merging of
// small meshes in MeshMerger, which needs no GL and is tested without a context.
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/device/Window.h"
#include "engine/render/RenderBackend.h"

namespace shardshot {

/// How the renderer keeps the edges of what it draws smooth.
struct EdgeSmoothing {
  int samples = 4;        // multisampling level, 0: none
  bool edgePass = false;  // a pass over the finished scene blending across its sharpest edges
  bool operator==(const EdgeSmoothing&) const = default;
};

class GlBackend : public RenderBackend {
 public:
  /// A `samples` value leaving the choice to SmoothingFor.
  static constexpr int kChooseSamples = -1;
  /// The smoothing for a renderer by its GL_RENDERER name: 4x multisampling on a GPU. A GL
  /// running on the processor (llvmpipe, softpipe, SwiftShader) stores and blends every sample
  /// and resolves them each frame, which about doubles its frame time, so it draws one sample
  /// and runs the edge pass instead.
  static EdgeSmoothing SmoothingFor(std::string_view renderer);

  /// Uses `window`'s current GL context; null (with a log line) when the shaders or the
  /// framebuffer cannot be made. `samples` is the multisampling level (0: none, no edge pass
  /// either), or kChooseSamples.
  static std::unique_ptr<GlBackend> Create(std::shared_ptr<Window> window, int samples = 4);
  ~GlBackend() override;

  void Draw(const RenderFrame& frame) override;
  std::optional<Screenshot> CaptureLastFrame() override;
  void Finish() override;
  int DrawCalls() const override;
  /// Links every program not linked yet and draws once with each program and state the frames
  /// can use, into a small scratch framebuffer of the picture's formats, then waits for the
  /// driver. Draw does it by itself before the second frame, once the first is shown; calling
  /// it sooner moves it there, and later calls do nothing.
  void WarmUp();

  EdgeSmoothing Smoothing() const;
  /// The program and state pairs drawn with so far (each a variant the driver builds), named
  /// as "pass blend [colours] texture-shape".
  std::set<std::string> VariantsMet() const;
  /// Those first met after the warm-up: each is logged as a warning, as it cost a frame a
  /// driver compile.
  size_t VariantsAfterWarmUp() const;

 private:
  struct Impl;
  explicit GlBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace shardshot
