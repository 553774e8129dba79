#pragma once
// A TrueType font for UI text. Sizes are the height from the descender to the ascender, in
// whatever unit the caller lays out in (canvas units for layout, pixels for rasterising).
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace shardshot {

/// A glyph's coverage: one byte per pixel, rows top to bottom, with the offset of its top left
/// corner from the pen on the baseline (pixels, y down).
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  Vec2 offset{0};
  std::vector<uint8_t> coverage;
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// Reads a TrueType file; on failure logs the file and the reason and returns null.
  static std::unique_ptr<Font> Load(const std::filesystem::path& file);

  /// Height above the baseline for text of `size`.
  float Ascent(float size) const;
  /// Depth below the baseline (negative).
  float Descent(float size) const;
  /// The font's extra gap between lines.
  float LineGap(float size) const;
  /// The glyph for a character; 0 (the missing-glyph box) when the font lacks it.
  int GlyphIndex(char32_t codepoint) const;
  /// How far the pen moves after the glyph.
  float Advance(int glyph, float size) const;
  /// The extra pen movement between two glyphs.
  float Kerning(int left, int right, float size) const;
  /// The glyph's coverage at `pixelSize`.
  GlyphBitmap Rasterize(int glyph, float pixelSize) const;

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  float ScaleFor(float size) const;

  std::unique_ptr<Impl> _impl;
};

}  // namespace shardshot
