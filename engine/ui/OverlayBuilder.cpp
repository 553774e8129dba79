#include "engine/ui/OverlayBuilder.h"

#include <cmath>
#include <limits>

namespace shardshot {

OverlayBuilder::OverlayBuilder(OverlayList& out, SpriteLibrary& sprites, GlyphAtlas* glyphs)
    : _out(&out), _sprites(&sprites), _glyphs(glyphs) {}

void OverlayBuilder::SetElement(const Mat3& toScreen, float canvasScale) {
  _toScreen = toScreen;
  _canvasScale = canvasScale;
}

OverlayBatch& OverlayBuilder::BatchFor(const std::shared_ptr<const OverlayImage>& image) {
  if (_out->batches.empty() || _out->batches.back().image != image) _out->batches.push_back({image, {}});
  return _out->batches.back();
}

void OverlayBuilder::AddPolygon(const std::shared_ptr<const OverlayImage>& image, std::span<const UiVertex> corners,
                                const Color& color) {
  if (corners.size() < 3 || color.w <= 0) return;
  auto& vertices = BatchFor(image).vertices;
  auto screen = [&](const UiVertex& v) { return OverlayVertex{TransformPoint(_toScreen, v.position), v.uv, color}; };
  const OverlayVertex first = screen(corners[0]);
  OverlayVertex previous = screen(corners[1]);
  for (size_t i = 2; i < corners.size(); ++i) {
    const OverlayVertex next = screen(corners[i]);
    vertices.push_back(first);
    vertices.push_back(previous);
    vertices.push_back(next);
    previous = next;
  }
}

void OverlayBuilder::AddQuad(const std::shared_ptr<const OverlayImage>& image, const Rect2D& rect, Vec2 uvMin,
                             Vec2 uvMax, const Color& color) {
  const Vec2 lo = rect.min, hi = rect.Max();
  const UiVertex corners[4] = {
      {{lo.x, hi.y}, {uvMin.x, uvMin.y}},
      {{hi.x, hi.y}, {uvMax.x, uvMin.y}},
      {{hi.x, lo.y}, {uvMax.x, uvMax.y}},
      {{lo.x, lo.y}, {uvMin.x, uvMax.y}},
  };
  // An opaque plain rectangle over the whole screen hides everything drawn before it: drop that
  // and let the renderer leave the scene out. A sprite may have see-through pixels, so only
  // plain colour counts.
  if (!image && color.w >= 1 && _screenSize.x > 0) {
    Vec2 min(std::numeric_limits<float>::max()), max(std::numeric_limits<float>::lowest());
    for (const UiVertex& c : corners) {
      const Vec2 p = TransformPoint(_toScreen, c.position);
      min = glm::min(min, p);
      max = glm::max(max, p);
    }
    // Axis-aligned: the transformed corners lie on the box (a turned rectangle has corners
    // inside the edges of its box, and covering the box would then be a guess).
    bool aligned = true;
    for (const UiVertex& c : corners) {
      const Vec2 p = TransformPoint(_toScreen, c.position);
      aligned = aligned && (std::abs(p.x - min.x) < 0.5f || std::abs(p.x - max.x) < 0.5f) &&
                (std::abs(p.y - min.y) < 0.5f || std::abs(p.y - max.y) < 0.5f);
    }
    if (aligned && min.x <= 0.5f && min.y <= 0.5f && max.x >= _screenSize.x - 0.5f && max.y >= _screenSize.y - 0.5f) {
      _out->batches.clear();
      _out->coversScene = true;
    }
  }
  AddPolygon(image, corners, color);
}

}  // namespace shardshot
