#pragma once
// The 2D layer drawn over the 3D scene (the HUD). The UI builds overlay lists; the renderer
// draws them in order after the scene, in screen pixels with the origin at the top left.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace shardshot {

/// An RGBA8 picture for the overlay (a sprite sheet or a glyph atlas). Bump `version` after
/// changing `pixels` so the renderer uploads it again.
struct OverlayImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4, rows top to bottom
  unsigned version = 0;
};

struct OverlayVertex {
  Vec2 position;  // screen pixels, origin top left, y down
  Vec2 uv;        // 0..1 over the image, v down
  Color color;    // multiplies the image (straight alpha)
};

/// Triangles sharing one image (null image: plain colour). They wind both ways (the y axis points
/// down), so they are drawn without face culling.
struct OverlayBatch {
  std::shared_ptr<const OverlayImage> image;
  std::vector<OverlayVertex> vertices;  // three per triangle
};

struct OverlayList {
  std::vector<OverlayBatch> batches;
  /// An opaque plain rectangle covers the whole screen (an advertisement, a loading card): the
  /// batches before it were dropped and the 3D scene under it need not be drawn at all.
  bool coversScene = false;
  void Clear() {
    batches.clear();
    coversScene = false;
  }
};

/// Something that contributes to the overlay each frame (the UI canvases).
class OverlaySource {
 public:
  virtual ~OverlaySource() = default;
  /// Appends this frame's 2D drawing for a screen of the given size in pixels.
  virtual void BuildOverlay(OverlayList& out, int screenWidth, int screenHeight) = 0;
};

}  // namespace shardshot
