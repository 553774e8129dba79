#include "engine/ui/OverlayBuilder.h"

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
  AddPolygon(image, corners, color);
}

}  // namespace shardshot
