/*
 * Bakes a TrueType font into one white image with glyph coverage in alpha, then measures and lays
 * out UTF-8 text against it. Load reads the file, takes the line metrics, packs the glyph ranges
 * and expands the result to four channels; it returns null if the file can't be opened or parsed.
 * Measure and Layout both split the text with SplitLines and add up advances and kerning in the
 * same way, so a measured size matches the laid-out block.
 */
#include "engine/render/FontAtlas.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "engine/core/ContentLocation.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

// Private copy of the rasteriser: static functions, so other modules may bake fonts their own way.
#define STBTT_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace shardshot {
namespace {

constexpr int kAtlasSize = 1024;
constexpr const char* kDefaultFont = "fonts/DejaVuSans-Bold.ttf";

// Latin text, the currency and arrow signs the HUD shows, a star and the ellipsis.
struct Range {
  int first;
  int count;
};
// First code point and count: {32, 95} covers 32 to 126, which includes the '?' that Glyph falls
// back on.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2022, 1}, {0x2026, 1}, {0x20AC, 1}, {0x2190, 4}, {0x2605, 1}};

// Decodes UTF-8 and splits at newlines, dropping carriage returns. There is always at least one
// line: empty text gives one empty line, and "a\n" gives two.
std::vector<std::vector<char32_t>> SplitLines(std::string_view s) {
  std::vector<std::vector<char32_t>> lines(1);
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // Stays '?' with a length of one byte for a stray continuation byte or a sequence cut short by
    // the end of the text, so the loop always moves on.
    char32_t cp = '?';
    int len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
      cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      len = 2;
    } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
      // For example E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
      cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      len = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
      cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
      len = 4;
    }
    i += len;
    if (cp == '\n') {
      lines.emplace_back();
    } else if (cp != '\r') {
      lines.back().push_back(cp);
    }
  }
  return lines;
}

}  // namespace

struct FontAtlas::Impl {
  // Must live unchanged as long as `info`, which points into these bytes and is still read for
  // kerning after loading.
  std::vector<unsigned char> ttf;
  stbtt_fontinfo info{};
  float scale = 1;
  std::unordered_map<char32_t, stbtt_packedchar> glyphs;

  // Falls back to '?' for a character that wasn't baked; null only if the font lacks that too.
  const stbtt_packedchar* Glyph(char32_t c) const {
    auto it = glyphs.find(c);
    if (it == glyphs.end()) it = glyphs.find('?');
    return it == glyphs.end() ? nullptr : &it->second;
  }
  float Kern(char32_t a, char32_t b) const {
    // Kerning comes in font units, while the packed advances are already in pixels; the scale
    // brings them together.
    return scale * stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b));
  }
};

FontAtlas::FontAtlas() : _impl(std::make_unique<Impl>()) {}
FontAtlas::~FontAtlas() = default;

std::shared_ptr<FontAtlas> FontAtlas::Load(const std::string& path, float pixelHeight) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    Log::Error("{}: cannot open the font file", path);
    return nullptr;
  }
  std::shared_ptr<FontAtlas> font(new FontAtlas());
  Impl& impl = *font->_impl;
  impl.ttf.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // The rasteriser trusts its input: check the file's header before handing it over.
  const int offset = impl.ttf.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(impl.ttf.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl.info, impl.ttf.data(), offset)) {
    Log::Error("{}: not a TrueType font", path);
    return nullptr;
  }
  impl.scale = stbtt_ScaleForPixelHeight(&impl.info, pixelHeight);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&impl.info, &ascent, &descent, &gap);
  font->_pixelHeight = pixelHeight;
  font->_ascent = ascent * impl.scale;
  // Descent is negative below the baseline, so subtracting it adds. With ascent 800, descent -200,
  // gap 100 and a height of 20 pixels, the scale is 0.02 and the line height 22.
  font->_lineHeight = (ascent - descent + gap) * impl.scale;

  std::vector<unsigned char> coverage(kAtlasSize * kAtlasSize);
  stbtt_pack_context pack{};
  // A stride of 0 means tightly packed rows; 2 is the padding in pixels that keeps neighbouring
  // glyphs from bleeding into each other.
  stbtt_PackBegin(&pack, coverage.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr);
  bool complete = true;
  for (const Range& r : kRanges) {
    // Starts zeroed, so a glyph that finds no room has an empty box and no advance.
    std::vector<stbtt_packedchar> chars(r.count);
    if (!stbtt_PackFontRange(&pack, impl.ttf.data(), 0, pixelHeight, r.first, r.count, chars.data())) complete = false;
    // Keeps only characters the font really has, so the others reach the '?' fallback instead of
    // the font's missing-glyph box. Space is kept regardless, for its advance.
    for (int i = 0; i < r.count; ++i)
      if (stbtt_FindGlyphIndex(&impl.info, r.first + i) != 0 || r.first + i == ' ')
        impl.glyphs[static_cast<char32_t>(r.first + i)] = chars[i];
  }
  stbtt_PackEnd(&pack);
  if (!complete) Log::Warning("{}: glyphs at {} pixels do not all fit the atlas", path, pixelHeight);

  auto atlas = std::make_shared<OverlayImage>();
  atlas->width = atlas->height = kAtlasSize;
  atlas->pixels.resize(coverage.size() * 4);
  for (size_t i = 0; i < coverage.size(); ++i) {
    // White even where nothing is drawn, so filtering across a glyph's edge changes only alpha and
    // doesn't darken the colour.
    atlas->pixels[i * 4 + 0] = atlas->pixels[i * 4 + 1] = atlas->pixels[i * 4 + 2] = 255;
    atlas->pixels[i * 4 + 3] = coverage[i];
  }
  atlas->version = 1;
  font->_atlas = std::move(atlas);
  return font;
}

std::string FontAtlas::DefaultPath() {
  // The content folder being played, else the one the game itself would find.
  Resources* r = Resources::CurrentOrNull();
  return ((r ? r->ContentDir() : DefaultContentDir()) / kDefaultFont).string();
}

std::shared_ptr<FontAtlas> FontAtlas::Default() {
  static std::once_flag once;
  static std::shared_ptr<FontAtlas> font;
  // Runs once per process: later calls share the same font, and a failed load stays null without
  // another try.
  std::call_once(once, [] { font = Load(DefaultPath()); });
  return font;
}

float FontAtlas::LineWidth(const std::vector<char32_t>& line) const {
  float x = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (const stbtt_packedchar* g = _impl->Glyph(line[i])) x += g->xadvance;
    // Kerning applies only between two characters of the line, so none is added after the last.
    if (i + 1 < line.size()) x += _impl->Kern(line[i], line[i + 1]);
  }
  return x;
}

Vec2 FontAtlas::Measure(std::string_view utf8) const {
  auto lines = SplitLines(utf8);
  float width = 0;
  for (const auto& line : lines) width = std::max(width, LineWidth(line));
  return {width, _lineHeight * lines.size()};
}

Vec2 FontAtlas::Layout(std::string_view utf8, TextAlign align, std::vector<Quad>& out) const {
  auto lines = SplitLines(utf8);
  float blockWidth = 0;
  std::vector<float> widths;
  // Records each line's width while finding the widest, which the alignment below needs before it
  // places any glyph.
  for (const auto& line : lines) blockWidth = std::max(blockWidth, widths.emplace_back(LineWidth(line)));
  const float inv = 1.0f / kAtlasSize;
  for (size_t l = 0; l < lines.size(); ++l) {
    // In a block 100 wide, a line of 60 starts at 0, 20 or 40 for left, centre or right.
    float x = align == TextAlign::Left ? 0 : (blockWidth - widths[l]) * (align == TextAlign::Center ? 0.5f : 1.0f);
    // Glyph offsets are relative to the baseline, with y growing downwards; adding the ascent puts
    // the block's top at 0.
    float baseline = _ascent + _lineHeight * l;
    const auto& line = lines[l];
    for (size_t i = 0; i < line.size(); ++i) {
      const stbtt_packedchar* g = _impl->Glyph(line[i]);
      if (!g) continue;
      // A space has an empty box: it gets no quad but still advances x.
      if (g->x1 > g->x0)
        out.push_back({{x + g->xoff, baseline + g->yoff},
                       {x + g->xoff2, baseline + g->yoff2},
                       {g->x0 * inv, g->y0 * inv},
                       {g->x1 * inv, g->y1 * inv}});
      // Must step exactly as LineWidth does, or aligned lines would drift from their measured
      // widths.
      x += g->xadvance;
      if (i + 1 < line.size()) x += _impl->Kern(line[i], line[i + 1]);
    }
  }
  return {blockWidth, _lineHeight * lines.size()};
}

}  // namespace shardshot
