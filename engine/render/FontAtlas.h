#pragma once
// A TrueType font baked once, at one size, into a single glyph atlas (white, coverage in alpha):
// 3D text labels and simple overlays draw from it. Layout works in the baked pixel size with
// y down; callers scale the result. (The HUD's own text rasterises per size in engine/ui.)
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Overlay.h"

namespace shardshot {

/// How the lines of a block sit against each other.
enum class TextAlign { Left, Center, Right };

class FontAtlas {
 public:
  /// One glyph's rectangle: position in layout pixels (y down) and its place in the atlas.
  struct Quad {
    Vec2 min, max;
    Vec2 uvMin, uvMax;
  };

  /// Bakes the font file at `pixelHeight`; null (with a log line naming the file) on failure.
  static std::shared_ptr<FontAtlas> Load(const std::string& path, float pixelHeight = 64);
  /// The game's UI font, DejaVu Sans Bold from the content folder's fonts/, loaded once.
  static std::shared_ptr<FontAtlas> Default();
  /// Where Default() looks: the current content folder, else the game's default one.
  static std::string DefaultPath();

  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  float PixelHeight() const { return _pixelHeight; }
  /// Distance between baselines of two lines.
  float LineHeight() const { return _lineHeight; }
  /// Height of the tallest glyphs above the baseline.
  float Ascent() const { return _ascent; }
  const std::shared_ptr<const OverlayImage>& Atlas() const { return _atlas; }

  /// Width of the widest line and the height of all lines, in baked pixels.
  Vec2 Measure(std::string_view utf8) const;
  /// Appends the quads of `utf8` ("\n" starts a line) inside a block whose top left is the
  /// origin; lines are aligned inside the block's width. Returns the block's size.
  Vec2 Layout(std::string_view utf8, TextAlign align, std::vector<Quad>& out) const;

 private:
  struct Impl;
  FontAtlas();
  float LineWidth(const std::vector<char32_t>& line) const;
  std::unique_ptr<Impl> _impl;
  std::shared_ptr<const OverlayImage> _atlas;
  float _pixelHeight = 0;
  float _lineHeight = 0;
  float _ascent = 0;
};

}  // namespace shardshot
