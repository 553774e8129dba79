/*
 * Turns marked-up UTF-8 text into placed glyphs in two stages. Parse walks the bytes once with a
 * list of open tags and starts a new run when their combined style changes. Layout flattens the
 * runs into measured characters, breaks these into lines, measures each line and then places
 * glyphs from the top line down, with y pointing up. While it works, characters and lines point at
 * styles inside the caller's runs; the finished block holds copies, so it may outlive them.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/ui/Font.h"

namespace shardshot {
namespace {

/// Decodes one UTF-8 character at `i` and moves past it; malformed bytes read as U+FFFD.
char32_t NextCodepoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  // The lead byte's high bits give the number of continuation bytes: 0xC3 >> 5 is 6, so one
  // follows. A stray continuation byte such as 0x80 fits no pattern and gets -1.
  int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xe ? 2 : (lead >> 3) == 0x1e ? 3 : -1;
  // A sequence cut short by the end of the text stops here, before a byte past it is read. Only
  // one byte is skipped, so a good character right after a bad lead still decodes.
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return 0xfffd;
  }
  // The mask strips the length bits: for 0xC3 0xA9 it is 0x1f, leaving 3, and the loop makes (3 <<
  // 6) | 0x29 = 0xE9.
  char32_t cp = extra == 0 ? lead : lead & (0x3f >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) {
      ++i;
      return 0xfffd;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3f);
  }
  i += extra + 1;
  return cp;
}

std::optional<Color> ParseHexColor(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return std::nullopt;
  float c[4] = {1, 1, 1, 1};
  // "#ff8000" runs k from 0 to 2 and leaves alpha at 1; nine characters add k = 3, which fills it.
  for (size_t k = 0; k * 2 + 1 < v.size(); ++k) {
    unsigned value = 0;
    const char* first = v.data() + 1 + k * 2;
    auto [end, ec] = std::from_chars(first, first + 2, value, 16);
    if (ec != std::errc() || end != first + 2) return std::nullopt;
    c[k] = value / 255.0f;
  }
  return Color(c[0], c[1], c[2], c[3]);
}

std::optional<float> ParseSize(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  float value = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  // The negated comparison refuses NaN as well as zero and negatives, and the end check refuses
  // trailing characters, as in "12px".
  if (ec != std::errc() || end != v.data() + v.size() || !(value > 0)) return std::nullopt;
  return value;
}

/// An open tag: which kind, and the style it imposes.
struct OpenTag {
  enum Kind { Bold, Colour, Size } kind;
  Color color{1};
  float size = 0;
};

// Goes from the oldest open tag to the newest, so the inner of two sizes wins and the outer one
// returns once the inner is closed.
TextStyle StyleOf(const TextStyle& base, const std::vector<OpenTag>& open) {
  TextStyle s = base;
  for (const auto& t : open) {
    if (t.kind == OpenTag::Bold) s.bold = true;
    if (t.kind == OpenTag::Colour) s.color = t.color;
    if (t.kind == OpenTag::Size) s.size = t.size;
  }
  return s;
}

/// Applies the tag between '<' and '>' if it is one; false leaves it as literal text.
bool ApplyTag(std::string_view tag, std::vector<OpenTag>& open) {
  // Removes the newest open tag of that kind even when others opened after it, so crossed tags
  // work: in <b><size=20></b> the size stays. With none open it returns false and the closing tag
  // is shown as text.
  auto close = [&](OpenTag::Kind kind) {
    for (auto it = open.rbegin(); it != open.rend(); ++it)
      if (it->kind == kind) {
        // A reverse iterator's base() is one element past the one it refers to, hence the extra
        // step before erasing.
        open.erase(std::next(it).base());
        return true;
      }
    return false;
  };
  if (tag == "b") return open.push_back({OpenTag::Bold}), true;
  if (tag == "/b") return close(OpenTag::Bold);
  if (tag == "/color") return close(OpenTag::Colour);
  if (tag == "/size") return close(OpenTag::Size);
  if (tag.starts_with("color=")) {
    auto c = ParseHexColor(tag.substr(6));
    if (!c) return false;
    open.push_back({OpenTag::Colour, *c});
    return true;
  }
  if (tag.starts_with("size=")) {
    auto s = ParseSize(tag.substr(5));
    if (!s) return false;
    open.push_back({OpenTag::Size, Color(1), *s});
    return true;
  }
  return false;
}

/// One character with its measured advance.
struct Char {
  char32_t codepoint;
  int glyph;
  const TextStyle* style;
  float advance;  // before kerning
};

struct Line {
  size_t begin = 0, end = 0;    // characters, a line break excluded
  const TextStyle* style = nullptr;  // sizes an empty line
  float width = 0, ascent = 0, descent = 0, gap = 0;
};

}  // namespace

std::vector<TextRun> TextLayout::Parse(std::string_view text, const TextStyle& base, bool rich) {
  std::vector<TextRun> runs;
  std::vector<OpenTag> open;
  TextRun current{{}, base};
  size_t i = 0;
  while (i < text.size()) {
    if (rich && text[i] == '<') {
      const size_t end = text.find('>', i + 1);
      // When this fails only the '<' is taken as text and scanning resumes right after it, so in
      // "1 < <b>2" the real tag is still found.
      if (end != std::string_view::npos && ApplyTag(text.substr(i + 1, end - i - 1), open)) {
        const TextStyle next = StyleOf(base, open);
        if (!(next == current.style)) {
          if (!current.text.empty()) runs.push_back(std::move(current));
          current = TextRun{{}, next};
        }
        i = end + 1;
        continue;
      }
    }
    current.text.push_back(NextCodepoint(text, i));
  }
  if (!current.text.empty()) runs.push_back(std::move(current));
  return runs;
}

TextBlock TextLayout::Layout(const Font& font, const std::vector<TextRun>& runs, const Rect2D& rect,
                             TextAlignment alignment, bool wrap, float lineSpacing) {
  std::vector<Char> chars;
  for (const auto& run : runs)
    for (char32_t cp : run.text) {
      const int glyph = cp == U'\n' ? 0 : font.GlyphIndex(cp);
      float advance = cp == U'\n' ? 0 : font.Advance(glyph, run.style.size);
      if (run.style.bold) advance += 2 * kBoldGrowth * run.style.size;
      chars.push_back({cp, glyph, &run.style, advance});
    }
  // The first character of a line has no neighbour to kern with, and a pair of different sizes
  // shares no scale, so both give 0.
  auto kern = [&](size_t k, size_t lineBegin) {
    if (k <= lineBegin || chars[k - 1].style->size != chars[k].style->size) return 0.0f;
    return font.Kerning(chars[k - 1].glyph, chars[k].glyph, chars[k].style->size);
  };
  auto widthOf = [&](size_t begin, size_t end) {
    float w = 0;
    for (size_t k = begin; k < end; ++k) w += chars[k].advance + kern(k, begin);
    return w;
  };

  // Break into lines: at line breaks, and with wrapping at the last space before the overflow.
  static const TextStyle kPlain;
  std::vector<Line> lines;
  const TextStyle* lastStyle = runs.empty() ? &kPlain : &runs.front().style;
  size_t begin = 0;
  long lastSpace = -1;
  float x = 0;
  for (size_t k = 0; k < chars.size(); ++k) {
    const Char& c = chars[k];
    lastStyle = c.style;
    if (c.codepoint == U'\n') {
      lines.push_back({begin, k, c.style});
      begin = k + 1;
      lastSpace = -1;
      x = 0;
      continue;
    }
    const float step = c.advance + kern(k, begin);
    // With a width of 100 and unkerned advances of 20, "aaa bbb" overflows at the second b (100 +
    // 20). The line ends at the space, the next begins at the first b, and x becomes 40. Spaces
    // themselves never trigger a wrap.
    if (wrap && c.codepoint != U' ' && x + step > rect.size.x && lastSpace >= static_cast<long>(begin)) {
      lines.push_back({begin, static_cast<size_t>(lastSpace), c.style});
      begin = static_cast<size_t>(lastSpace) + 1;
      while (begin < k && chars[begin].codepoint == U' ') ++begin;
      lastSpace = -1;
      // The characters carried over are measured again because the first of them no longer kerns
      // with the space before it.
      x = widthOf(begin, k);
      x += c.advance + kern(k, begin);
      continue;
    }
    if (c.codepoint == U' ') lastSpace = static_cast<long>(k);
    x += step;
  }
  // Added unconditionally, so there is at least one line even for empty text or after a final line
  // break.
  lines.push_back({begin, chars.size(), lastStyle});

  // Measure each line: its width without trailing spaces and its tallest style.
  for (Line& line : lines) {
    // Trailing spaces are left out of the width, so they don't shift centred or right-aligned
    // text, though their glyphs are still placed.
    size_t end = line.end;
    while (end > line.begin && chars[end - 1].codepoint == U' ') --end;
    line.width = widthOf(line.begin, end);
    float size = line.begin == line.end ? line.style->size : 0;
    for (size_t k = line.begin; k < line.end; ++k) size = std::max(size, chars[k].style->size);
    line.ascent = font.Ascent(size);
    line.descent = font.Descent(size);
    line.gap = font.LineGap(size);
  }
  float height = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    height += i + 1 < lines.size() ? (lines[i].ascent - lines[i].descent + lines[i].gap) * lineSpacing
                                   : lines[i].ascent - lines[i].descent;

  // Relies on the enumerators' order: MiddleRight is 5, giving column 2 and row 1.
  const int column = static_cast<int>(alignment) % 3;  // left, centre, right
  const int row = static_cast<int>(alignment) / 3;     // upper, middle, lower
  const float top = row == 0 ? rect.Max().y : row == 1 ? rect.Center().y + height * 0.5f : rect.min.y + height;

  TextBlock block;
  block.lines = static_cast<int>(lines.size());
  float lineTop = top, minX = INFINITY, maxWidth = 0;
  for (const Line& line : lines) {
    const float left = column == 0 ? rect.min.x : column == 1 ? rect.Center().x - line.width * 0.5f
                                                               : rect.Max().x - line.width;
    // In each column the widest line also has the leftmost start, so minX and maxWidth describe
    // one box around all the lines.
    minX = std::min(minX, left);
    maxWidth = std::max(maxWidth, line.width);
    const float baseline = lineTop - line.ascent;
    float pen = left;
    for (size_t k = line.begin; k < line.end; ++k) {
      // Must add up the same way as widthOf, or glyphs would drift from the width used for
      // alignment.
      pen += kern(k, line.begin);
      const TextStyle& style = *chars[k].style;
      // Bold ink grows on both sides; its advance made room, so the pen sits inside it.
      const float inset = style.bold ? kBoldGrowth * style.size : 0;
      block.glyphs.push_back({chars[k].glyph, chars[k].codepoint, {pen + inset, baseline}, style});
      pen += chars[k].advance;
    }
    lineTop -= (line.ascent - line.descent + line.gap) * lineSpacing;
  }
  block.bounds = {{minX, top - height}, {maxWidth, height}};
  return block;
}

}  // namespace shardshot
