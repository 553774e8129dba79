#pragma once
// A text label in the UI font (DejaVu Sans Bold). Plain or rich text (see TextLayout), laid out
// in the element's rectangle with one of nine alignments, wrapped at spaces, optionally drawn
// with an outline around every glyph so it reads over the 3D scene.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace shardshot {

class Text : public Graphic {
  SHARDSHOT_COMPONENT(Text)
 public:
  void Describe(Fields& f) override;
  void Build(OverlayBuilder& out, const Rect2D& rect) override;

  const std::string& GetText() const { return _text; }
  void SetText(std::string text) { _text = std::move(text); }
  /// Height from descender to ascender, canvas units.
  float FontSize() const { return _fontSize; }
  void SetFontSize(float size) { _fontSize = size; }
  TextAlignment Alignment() const { return _alignment; }
  void SetAlignment(TextAlignment alignment) { _alignment = alignment; }
  bool RichText() const { return _richText; }
  void SetRichText(bool rich) { _richText = rich; }
  bool Wrap() const { return _wrap; }
  void SetWrap(bool wrap) { _wrap = wrap; }
  float LineSpacing() const { return _lineSpacing; }
  void SetLineSpacing(float spacing) { _lineSpacing = spacing; }
  const Color& OutlineColor() const { return _outlineColor; }
  void SetOutlineColor(const Color& color) { _outlineColor = color; }
  /// Outline thickness in canvas units; 0 draws none.
  float OutlineWidth() const { return _outlineWidth; }
  void SetOutlineWidth(float width) { _outlineWidth = width; }

  /// Places the text in `rect` with `font`, styles resolved (the base colour is the label's).
  TextBlock Arrange(const Font& font, const Rect2D& rect) const;

 private:
  // What the last arrangement was made from; drawing reuses it while nothing changed.
  struct Arranged {
    const Font* font = nullptr;
    Rect2D rect;
    std::string text;
    float fontSize = 0, lineSpacing = 0;
    Color color{0};
    TextAlignment alignment{};
    bool richText = false, wrap = false;
    bool operator==(const Arranged&) const = default;
  };
  Arranged _arranged;
  TextBlock _block;

  std::string _text;
  float _fontSize = 36;
  TextAlignment _alignment = TextAlignment::MiddleCenter;
  bool _richText = true;
  bool _wrap = true;
  float _lineSpacing = 1;
  Color _outlineColor{0, 0, 0, 1};
  float _outlineWidth = 0;
};

}  // namespace shardshot
