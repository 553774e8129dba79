#pragma once
// Collects the triangles of UI graphics into an overlay list. Graphics give geometry in their
// element's own space; the builder carries it to screen pixels and appends it to the last batch
// when that batch uses the same image, so runs of alike graphics share one draw.
#include <memory>
#include <span>

#include "engine/render/Overlay.h"
#include "engine/ui/Rect2D.h"

namespace shardshot {

class GlyphAtlas;
class SpriteLibrary;

/// A corner of UI geometry: element-space position and image coordinates (v down).
struct UiVertex {
  Vec2 position;
  Vec2 uv;
};

class OverlayBuilder {
 public:
  /// `glyphs` may be null (no font): text then draws nothing.
  OverlayBuilder(OverlayList& out, SpriteLibrary& sprites, GlyphAtlas* glyphs);

  /// The element the following geometry belongs to: its space to screen, and the screen pixels
  /// per canvas unit of its canvas.
  void SetElement(const Mat3& toScreen, float canvasScale);
  /// The screen's size in pixels, so that a rectangle covering all of it can hide what is under
  /// it (zero, the default: never).
  void SetScreenSize(Vec2 size) { _screenSize = size; }
  /// Screen pixels per canvas unit for the current element (text rasterises at this size).
  float CanvasScale() const { return _canvasScale; }

  /// A convex polygon, drawn as a fan of triangles.
  void AddPolygon(const std::shared_ptr<const OverlayImage>& image, std::span<const UiVertex> corners,
                  const Color& color);
  /// A rectangle (y up) showing the image from uvMin (its top left) to uvMax (its bottom right).
  void AddQuad(const std::shared_ptr<const OverlayImage>& image, const Rect2D& rect, Vec2 uvMin, Vec2 uvMax,
               const Color& color);

  /// Where images find their named sprites.
  SpriteLibrary& Sprites() { return *_sprites; }
  /// Where text finds its glyphs; null without a font.
  GlyphAtlas* Glyphs() { return _glyphs; }

 private:
  OverlayBatch& BatchFor(const std::shared_ptr<const OverlayImage>& image);

  OverlayList* _out;
  SpriteLibrary* _sprites;
  GlyphAtlas* _glyphs;
  Mat3 _toScreen{1};
  float _canvasScale = 1;
  Vec2 _screenSize{0};
};

}  // namespace shardshot
