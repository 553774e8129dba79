#include "engine/render/FontAtlas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/ContentLocation.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace shardshot {
namespace {

const std::string kFont = (DefaultContentDir() / "fonts" / "DejaVuSans-Bold.ttf").string();

class FontAtlasTest : public ::testing::Test {
 protected:
  // Loaded once for the suite, so the glyphs are not baked again for each test. A failed load
  // leaves the pointer empty, which the ASSERT at the top of each test catches.
  static void SetUpTestSuite() { font = FontAtlas::Load(kFont, 48); }
  static void TearDownTestSuite() { font.reset(); }
  static std::shared_ptr<FontAtlas> font;
};
std::shared_ptr<FontAtlas> FontAtlasTest::font;

TEST_F(FontAtlasTest, BakesTheGlyphsIntoOneAtlas) {
  ASSERT_TRUE(font);
  const OverlayImage& atlas = *font->Atlas();
  EXPECT_EQ(atlas.pixels.size(), static_cast<size_t>(atlas.width) * atlas.height * 4);
  size_t inked = 0;
  // Starts at byte 3 and steps by 4 to read only the alpha of each RGBA pixel. More than half
  // opaque counts as inked.
  for (size_t i = 3; i < atlas.pixels.size(); i += 4) inked += atlas.pixels[i] > 128;
  EXPECT_GT(inked, 10000u);
  EXPECT_GT(font->LineHeight(), 48 * 0.9f);
}

TEST_F(FontAtlasTest, MeasuresLinesAndBlocks) {
  ASSERT_TRUE(font);
  Vec2 a = font->Measure("A");
  Vec2 ab = font->Measure("AB");
  EXPECT_GT(a.x, 10);
  EXPECT_GT(ab.x, a.x * 1.5f);
  Vec2 two = font->Measure("AB\nA");
  EXPECT_FLOAT_EQ(two.x, ab.x);  // the widest line
  EXPECT_FLOAT_EQ(two.y, 2 * font->LineHeight());
  EXPECT_FLOAT_EQ(font->Measure("").x, 0);
}

TEST_F(FontAtlasTest, LayoutAlignsLinesInsideTheBlock) {
  ASSERT_TRUE(font);
  struct Case {
    TextAlign align;
    float expectedOffset;  // of the short line's first glyph, as a share of the width difference
  };
  // If a W is w wide, the block is about 4w and the difference 3w, so the short line starts at 0,
  // 1.5w or 3w for left, centre and right.
  for (Case c : {Case{TextAlign::Left, 0}, Case{TextAlign::Center, 0.5f}, Case{TextAlign::Right, 1}}) {
    std::vector<FontAtlas::Quad> quads;
    Vec2 block = font->Layout("WWWW\nW", c.align, quads);
    // The line break makes no quad: four glyphs and one, so index 4 is the lone W of the second
    // line.
    ASSERT_EQ(quads.size(), 5u);
    float shift = quads[4].min.x - quads[0].min.x;
    float difference = block.x - font->Measure("W").x;
    EXPECT_NEAR(shift, difference * c.expectedOffset, 1.0f) << static_cast<int>(c.align);
    EXPECT_GT(quads[4].min.y, quads[0].max.y - 1);  // the second line is below the first
    for (const auto& q : quads) {
      EXPECT_LT(q.uvMin.x, q.uvMax.x);
      EXPECT_LE(q.uvMax.y, 1.0f);
    }
  }
}

TEST_F(FontAtlasTest, UnknownCharactersShowAsQuestionMarksAndAccentsAreKept) {
  ASSERT_TRUE(font);
  std::vector<FontAtlas::Quad> unknown, question, accented;
  font->Layout("\xe4\xb8\xad", TextAlign::Left, unknown);  // a CJK character, not baked
  font->Layout("?", TextAlign::Left, question);
  font->Layout("\xc3\xa9", TextAlign::Left, accented);      // é
  // The three UTF-8 bytes are one character and must give one quad, not three.
  ASSERT_EQ(unknown.size(), 1u);
  // Equal texture corners mean that both quads show the same glyph in the atlas.
  EXPECT_EQ(unknown[0].uvMin, question[0].uvMin);
  ASSERT_EQ(accented.size(), 1u);
  EXPECT_NE(accented[0].uvMin, question[0].uvMin);
}

TEST(FontAtlasLoadTest, AMissingOrBrokenFileIsNamedInTheLog) {
  LogCapture log;
  Log::SetQuiet(true);
  EXPECT_EQ(FontAtlas::Load("/nonexistent/Font.ttf"), nullptr);
  EXPECT_TRUE(log.Contains("/nonexistent/Font.ttf: cannot open the font file"));
  // This file exists and can be read, so the load gets past opening and fails on the contents
  // instead.
  EXPECT_EQ(FontAtlas::Load(SHARDSHOT_SOURCE_DIR "/CMakeLists.txt"), nullptr);
  EXPECT_TRUE(log.Contains("CMakeLists.txt: not a TrueType font"));
}

TEST(FontAtlasLoadTest, TheDefaultFontComesFromTheContentBeingPlayedElseTheGamesOwn) {
  const std::filesystem::path font = std::filesystem::path("fonts") / "DejaVuSans-Bold.ttf";
  {
    // The Resources object makes its folder the content being played only while it lives. Its end
    // at the closing brace brings the game's own folder back for the last check.
    Resources played("/elsewhere/content");
    EXPECT_EQ(FontAtlas::DefaultPath(), ("/elsewhere/content" / font).string());
  }
  EXPECT_EQ(FontAtlas::DefaultPath(), (DefaultContentDir() / font).string());
}

}  // namespace
}  // namespace shardshot
