#pragma once
// Rich text parsing and line layout for UI labels. Rich text knows <color=#rrggbb> (or
// #rrggbbaa), <b> and <size=N> (canvas units) with their closing tags; tags nest, and anything
// that is not a known tag is shown as written. Layout places glyphs on baselines inside a
// rectangle (canvas units, y up), wrapping at spaces, aligned in nine ways.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Rect2D.h"

namespace shardshot {

class Font;
template <typename E>
struct EnumNames;

enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

template <>
struct EnumNames<TextAlignment> {
  static constexpr std::array names{"UpperLeft",  "UpperCenter",  "UpperRight",  "MiddleLeft", "MiddleCenter",
                                    "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
};

struct TextStyle {
  Color color{1};
  float size = 36;  // descender to ascender, canvas units
  bool bold = false;
  bool operator==(const TextStyle&) const = default;
};

/// A stretch of text in one style.
struct TextRun {
  std::u32string text;
  TextStyle style;
};

/// A glyph placed in the label: its pen position on the baseline, and its style.
struct PlacedGlyph {
  int glyph = 0;
  char32_t codepoint = 0;
  Vec2 pen{0};
  TextStyle style;
};

struct TextBlock {
  std::vector<PlacedGlyph> glyphs;  // spaces included, line breaks not
  Rect2D bounds;                    // the lines' advance widths by their ascender-to-descender heights
  int lines = 0;
};

class TextLayout {
 public:
  /// How much bold text grows on each side, as a fraction of its size (also added to advances).
  static constexpr float kBoldGrowth = 0.03f;

  /// Splits text (UTF-8) into styled runs; with `rich` off every character is literal.
  static std::vector<TextRun> Parse(std::string_view text, const TextStyle& base, bool rich);
  /// Places the runs in `rect`; wraps at spaces when `wrap` (a word wider than the rectangle
  /// stays whole); `lineSpacing` scales the distance between baselines.
  static TextBlock Layout(const Font& font, const std::vector<TextRun>& runs, const Rect2D& rect,
                          TextAlignment alignment, bool wrap, float lineSpacing);
};

}  // namespace shardshot
