/*
 * Loads a TrueType file into memory and answers metric and bitmap queries through stb_truetype.
 * The vertical metrics are kept in font units and scaled on each call, so one Font serves every
 * text size.
 */
#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace shardshot {

struct Font::Impl {
  std::vector<unsigned char> data;  // stb reads the font from here for as long as it lives
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
};

Font::Font(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
// Defaulted here, where Impl is a complete type that unique_ptr can delete.
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::filesystem::path& file) {
  auto impl = std::make_unique<Impl>();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error("{}: cannot open the font file", file.string());
    return nullptr;
  }
  // One read of the whole file: going through it a character at a time cost milliseconds of
  // the first frame, the first to show text.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // A failed tellg gives -1, which leaves the data empty; that and a failed read both end in the
  // error below.
  impl->data.resize(size > 0 ? static_cast<size_t>(size) : 0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(impl->data.data()), size)) impl->data.clear();
  const int offset = impl->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
    Log::Error("{}: not a TrueType font", file.string());
    return nullptr;
  }
  stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
  // Moving the pointer leaves the font bytes where they are, so the address held in info stays
  // valid.
  return std::unique_ptr<Font>(new Font(std::move(impl)));
}

// The size spans ascent to descent: with an ascent of 1600 and a descent of -400, size 20 scales
// by 0.01, giving 16 and -4.
float Font::ScaleFor(float size) const { return stbtt_ScaleForPixelHeight(&_impl->info, size); }
float Font::Ascent(float size) const { return _impl->ascent * ScaleFor(size); }
float Font::Descent(float size) const { return _impl->descent * ScaleFor(size); }
float Font::LineGap(float size) const { return _impl->lineGap * ScaleFor(size); }

// Returns 0, the font's missing-glyph shape, for a character it lacks.
int Font::GlyphIndex(char32_t codepoint) const {
  return stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint));
}

float Font::Advance(int glyph, float size) const {
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&_impl->info, glyph, &advance, &bearing);
  return advance * ScaleFor(size);
}

float Font::Kerning(int left, int right, float size) const {
  return stbtt_GetGlyphKernAdvance(&_impl->info, left, right) * ScaleFor(size);
}

GlyphBitmap Font::Rasterize(int glyph, float pixelSize) const {
  GlyphBitmap out;
  int w = 0, h = 0, x = 0, y = 0;
  const float scale = ScaleFor(pixelSize);
  // Null for a glyph with no outline, such as a space; the result then keeps its defaults.
  // Otherwise stb owns the bitmap, so it is copied out and freed.
  unsigned char* bits = stbtt_GetGlyphBitmap(&_impl->info, scale, scale, glyph, &w, &h, &x, &y);
  if (bits) {
    out.width = w;
    out.height = h;
    out.offset = {static_cast<float>(x), static_cast<float>(y)};
    out.coverage.assign(bits, bits + static_cast<size_t>(w) * h);
    stbtt_FreeBitmap(bits, nullptr);
  }
  return out;
}

}  // namespace shardshot
