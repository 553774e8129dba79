#pragma once
// What draws a gathered frame: the GLES backend into a window (or offscreen), or the null
// backend in headless runs without a picture.
#include <optional>

#include "engine/render/RenderFrame.h"
#include "engine/render/Screenshot.h"

namespace shardshot {

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  /// Draws the frame and shows it.
  virtual void Draw(const RenderFrame& frame) = 0;
  /// The picture of the last drawn frame; nullopt when this backend makes none.
  virtual std::optional<Screenshot> CaptureLastFrame() = 0;
  /// Returns once the GPU has finished all work handed to it (for timing).
  virtual void Finish() {}
  /// GPU draw calls made for the last frame.
  virtual int DrawCalls() const { return 0; }
};

/// Draws nothing: headless runs without a picture.
class NullBackend : public RenderBackend {
 public:
  void Draw(const RenderFrame&) override {}
  std::optional<Screenshot> CaptureLastFrame() override { return std::nullopt; }
};

}  // namespace shardshot
