#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/OverlayBuilder.h"

namespace shardshot {
namespace {

// Glyphs are rasterised at most this many pixels tall; bigger text stretches them.
constexpr int kMaxPixelSize = 256;

}  // namespace

void Text::Describe(Fields& f) {
  Graphic::Describe(f);
  f("text", _text);
  f("fontSize", _fontSize, Above(0, 1000));
  f("alignment", _alignment);
  f("richText", _richText);
  f("wrap", _wrap);
  f("lineSpacing", _lineSpacing, Above(0, 10));
  f("outlineColor", _outlineColor, Between(0, 1));
  f("outlineWidth", _outlineWidth, Between(0, 100));
}

TextBlock Text::Arrange(const Font& font, const Rect2D& rect) const {
  const TextStyle base{GetColor(), _fontSize, false};
  return TextLayout::Layout(font, TextLayout::Parse(_text, base, _richText), rect, _alignment, _wrap, _lineSpacing);
}

void Text::Build(OverlayBuilder& out, const Rect2D& rect) {
  GlyphAtlas* atlas = out.Glyphs();
  if (!atlas || _text.empty() || _fontSize <= 0) return;
  const Arranged now{&atlas->GetFont(), rect, _text, _fontSize, _lineSpacing, GetColor(), _alignment, _richText, _wrap};
  if (!(now == _arranged)) {
    _block = Arrange(atlas->GetFont(), rect);
    _arranged = now;
  }
  const TextBlock& block = _block;
  const float scale = out.CanvasScale();
  const Color tint = Tint();

  // Each glyph is drawn from a picture rasterised at its size on the screen; `grow` thickens
  // it (canvas units) for bold and for the outline pass.
  auto draw = [&](const PlacedGlyph& g, float grow, const Color& color) {
    if (color.w <= 0) return;
    const int pixels = std::clamp(static_cast<int>(std::lround(g.style.size * scale)), 1, kMaxPixelSize);
    const float unit = g.style.size / pixels;  // canvas units per atlas pixel
    const int thickening = std::clamp(static_cast<int>(std::lround(grow / unit)), 0, 255);
    const AtlasGlyph& a = atlas->Get(g.glyph, pixels, thickening);
    if (!a.page) return;
    const Vec2 size = a.size * unit;
    const Vec2 topLeft(g.pen.x + a.offset.x * unit, g.pen.y - a.offset.y * unit);
    out.AddQuad(a.page, {{topLeft.x, topLeft.y - size.y}, size}, a.uvMin, a.uvMax, color);
  };
  auto boldGrowth = [](const PlacedGlyph& g) { return g.style.bold ? TextLayout::kBoldGrowth * g.style.size : 0.0f; };

  if (_outlineWidth > 0)
    for (const PlacedGlyph& g : block.glyphs)
      draw(g, boldGrowth(g) + _outlineWidth, _outlineColor * Color(1, 1, 1, g.style.color.w) * tint);
  for (const PlacedGlyph& g : block.glyphs) draw(g, boldGrowth(g), g.style.color * tint);
}

}  // namespace shardshot
