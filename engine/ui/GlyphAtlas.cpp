#include "engine/ui/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"

namespace shardshot {
namespace {

constexpr int kPadding = 1;  // empty pixels between glyphs, so filtering never bleeds

/// Grows coverage by `radius` pixels: each pixel takes the strongest neighbour within the
/// radius, faded over the last pixel so the grown edge stays smooth. Inked pixels spread onto
/// their neighbourhood, which skips the empty majority of a glyph box.
std::vector<uint8_t> Thicken(const std::vector<uint8_t>& in, int w, int h, int radius, int& outW, int& outH) {
  outW = w + 2 * radius;
  outH = h + 2 * radius;
  const int span = 2 * radius + 1;
  std::vector<float> weights(static_cast<size_t>(span) * span);
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      weights[static_cast<size_t>(dy + radius) * span + dx + radius] =
          math::Clamp01(radius + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
  std::vector<uint8_t> out(static_cast<size_t>(outW) * outH, 0);
  for (int sy = 0; sy < h; ++sy)
    for (int sx = 0; sx < w; ++sx) {
      const float c = in[static_cast<size_t>(sy) * w + sx];
      if (c == 0) continue;
      // Source pixel (sx, sy) lands at (sx + radius, sy + radius); spread it over the disc.
      for (int ky = 0; ky < span; ++ky) {
        uint8_t* row = &out[static_cast<size_t>(sy + ky) * outW + sx];
        const float* wrow = &weights[static_cast<size_t>(ky) * span];
        for (int kx = 0; kx < span; ++kx) {
          const auto v = static_cast<uint8_t>(std::lround(c * wrow[kx]));
          if (v > row[kx]) row[kx] = v;
        }
      }
    }
  return out;
}

}  // namespace

GlyphAtlas::GlyphAtlas(const Font& font, int pageSize) : _font(&font), _pageSize(pageSize) {}

const AtlasGlyph& GlyphAtlas::Get(int glyph, int pixelSize, int thickening) {
  const uint64_t key = (static_cast<uint64_t>(glyph) << 32) | (static_cast<uint64_t>(pixelSize & 0xffffff) << 8) |
                       static_cast<uint64_t>(thickening & 0xff);
  if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;
  return Insert(key, glyph, pixelSize, thickening);
}

const AtlasGlyph& GlyphAtlas::Insert(uint64_t key, int glyph, int pixelSize, int thickening) {
  AtlasGlyph& entry = _glyphs[key];
  GlyphBitmap bitmap = _font->Rasterize(glyph, static_cast<float>(pixelSize));
  if (bitmap.width == 0 || bitmap.height == 0) return entry;
  int w = bitmap.width, h = bitmap.height;
  std::vector<uint8_t> coverage = std::move(bitmap.coverage);
  if (thickening > 0) coverage = Thicken(coverage, bitmap.width, bitmap.height, thickening, w, h);
  if (w + 2 * kPadding > _pageSize || h + 2 * kPadding > _pageSize) return entry;  // larger than a page

  if (_pages.empty() || _x + w + 2 * kPadding > _pageSize) {  // next shelf
    _x = 0;
    _y += _shelfHeight;
    _shelfHeight = 0;
  }
  if (_pages.empty() || _y + h + 2 * kPadding > _pageSize) {  // next page
    auto page = std::make_shared<OverlayImage>();
    page->width = page->height = _pageSize;
    // White everywhere, so filtering at glyph edges blends toward white, never black.
    page->pixels.assign(static_cast<size_t>(_pageSize) * _pageSize * 4, 255);
    for (size_t i = 3; i < page->pixels.size(); i += 4) page->pixels[i] = 0;
    _pages.push_back(std::move(page));
    _x = _y = _shelfHeight = 0;
  }
  OverlayImage& page = *_pages.back();
  const int px = _x + kPadding, py = _y + kPadding;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      page.pixels[(static_cast<size_t>(py + y) * _pageSize + px + x) * 4 + 3] = coverage[static_cast<size_t>(y) * w + x];
  ++page.version;
  _x += w + 2 * kPadding;
  _shelfHeight = std::max(_shelfHeight, h + 2 * kPadding);

  const float s = static_cast<float>(_pageSize);
  entry.page = _pages.back();
  entry.uvMin = {px / s, py / s};
  entry.uvMax = {(px + w) / s, (py + h) / s};
  entry.offset = bitmap.offset - Vec2(static_cast<float>(thickening));
  entry.size = {static_cast<float>(w), static_cast<float>(h)};
  return entry;
}

void GlyphAtlas::BeginFrame(size_t maxPages) {
  if (_pages.size() <= maxPages) return;
  _pages.clear();
  _glyphs.clear();
  _x = _y = _shelfHeight = 0;
}

}  // namespace shardshot
