#pragma once
// Glyph pictures for UI text, rasterised on first use into white-with-coverage pages that the
// overlay draws tinted. A glyph is kept per pixel size and per thickening (outlines and bold
// grow the shape by whole pixels), so text stays sharp at every screen size. Pages never move
// their glyphs; when too many pile up they are dropped at the start of a frame and refilled.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Overlay.h"

namespace shardshot {

class Font;

/// Where a rasterised glyph lies in the atlas and how it sits on the pen.
struct AtlasGlyph {
  std::shared_ptr<const OverlayImage> page;  // null for glyphs with no ink (spaces)
  Vec2 uvMin{0};
  Vec2 uvMax{0};
  Vec2 offset{0};  // top left from the pen on the baseline, pixels, y down
  Vec2 size{0};    // pixels
};

class GlyphAtlas {
 public:
  /// Glyphs of `font` on square pages of `pageSize` pixels; the font must outlive the atlas.
  explicit GlyphAtlas(const Font& font, int pageSize = 1024);

  /// The font the glyphs come from (text layout measures with it).
  const Font& GetFont() const { return *_font; }
  /// The glyph at `pixelSize`, grown by `thickening` pixels all round.
  const AtlasGlyph& Get(int glyph, int pixelSize, int thickening);
  /// Drops every page when more than `maxPages` have piled up (call before building a frame).
  void BeginFrame(size_t maxPages = 4);
  /// Pages in use.
  size_t PageCount() const { return _pages.size(); }

 private:
  const AtlasGlyph& Insert(uint64_t key, int glyph, int pixelSize, int thickening);

  const Font* _font;
  int _pageSize;
  std::vector<std::shared_ptr<OverlayImage>> _pages;
  std::unordered_map<uint64_t, AtlasGlyph> _glyphs;
  // Shelf packing on the last page.
  int _x = 0, _y = 0, _shelfHeight = 0;
};

}  // namespace shardshot
