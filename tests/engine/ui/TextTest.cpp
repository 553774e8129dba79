/*
 * Follows text from markup to pixels: parsing into styled runs, laying the runs out in a
 * rectangle, drawing labels as glyph quads, and caching glyph pictures in atlas pages. The parser
 * needs no font, the layout and atlas tests share one loaded per suite, and the drawing tests go
 * through the UI module and inspect the vertices it emits. Layout works in canvas units with y
 * upwards, while drawn vertices are in pixels with y downwards, so "upper" means the largest y in
 * one and the smallest in the other. Each inked glyph is six vertices, which the counts and
 * indices rely on.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/ContentLocation.h"
#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

namespace shardshot::testing {
namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

// The style is spelled out in full for each expected run, so a case also catches a style leaking
// past its closing tag.
struct RunExpectation {
  std::u32string text;
  Color color;
  float size;
  bool bold;
};

// With `rich` false the text is taken literally, tags included. An empty `runs` means that the
// parser must yield nothing, not one empty run.
struct ParseCase {
  const char* text;
  bool rich;
  std::vector<RunExpectation> runs;
};

TEST(TextLayoutTest, RichTextSplitsIntoStyledRuns) {
  // Some cases carry more than they show. The alpha 80 is hexadecimal, hence 128 / 255. An
  // unclosed tag lasts to the end of the text. In the overlapping case `</b>` ends bold while red
  // continues, so the second run is red and plain. The UTF-8 literal is split before the "2"
  // because a hex escape would otherwise take that digit in as well.
  const ParseCase cases[] = {
      {"LEVEL 12", true, {{U"LEVEL 12", kWhite, 36, false}}},
      {"<color=#ff0000>50</color>$", true, {{U"50", kRed, 36, false}, {U"$", kWhite, 36, false}}},
      {"<b>x<size=60>y</size></b>z", true,
       {{U"x", kWhite, 36, true}, {U"y", kWhite, 60, true}, {U"z", kWhite, 36, false}}},
      {"<color=#00ff0080>half</color>", true, {{U"half", Color(0, 1, 0, 128 / 255.0f), 36, false}}},
      {"<color=\"#00ff00\">quoted", true, {{U"quoted", kGreen, 36, false}}},
      // Tags close by kind, wherever they were opened.
      {"<b><color=#ff0000>a</b>b</color>", true, {{U"a", kRed, 36, true}, {U"b", kRed, 36, false}}},
      // What is not a known tag stays as written.
      {"<i>x</i>", true, {{U"<i>x</i>", kWhite, 36, false}}},
      {"a</b>", true, {{U"a</b>", kWhite, 36, false}}},
      {"<color=#zz0000>x", true, {{U"<color=#zz0000>x", kWhite, 36, false}}},
      {"<size=-4>x", true, {{U"<size=-4>x", kWhite, 36, false}}},
      {"1 < 2", true, {{U"1 < 2", kWhite, 36, false}}},
      {"<b>plain</b>", false, {{U"<b>plain</b>", kWhite, 36, false}}},
      {"x\xC3\x97" "2 \xE2\x82\xAC", true, {{U"x\u00D72 \u20AC", kWhite, 36, false}}},
      {"bad \xFF byte", true, {{U"bad \uFFFD byte", kWhite, 36, false}}},
      {"<b></b>", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The base style is white, size 36 and not bold, which is why those values recur in the
    // expected runs outside tags.
    const auto runs = TextLayout::Parse(c.text, TextStyle{kWhite, 36, false}, c.rich);
    // A fatal check, since the loop below indexes both lists with the same counter.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_TRUE(runs[i].text == c.runs[i].text) << "run " << i;
      EXPECT_EQ(runs[i].style.color, c.runs[i].color) << "run " << i;
      EXPECT_EQ(runs[i].style.size, c.runs[i].size) << "run " << i;
      EXPECT_EQ(runs[i].style.bold, c.runs[i].bold) << "run " << i;
    }
  }
}

// The font is loaded once per suite and shared through a static member. The alias below gives a
// second suite name for the same fixture, so gtest runs the set-up and tear-down for each of the
// two suites, and the font is loaded again after the first lets it go.
class FontTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() { font = Font::Load(DefaultContentDir() / "fonts" / "DejaVuSans-Bold.ttf"); }
  static void TearDownTestSuite() { font.reset(); }
  // A fatal failure in `SetUp` makes gtest skip the test body, so tests may dereference `font`
  // without checking it.
  void SetUp() override { ASSERT_NE(font, nullptr); }
  static std::unique_ptr<Font> font;
};
std::unique_ptr<Font> FontTest::font;

using TextLayoutFontTest = FontTest;

TEST_F(TextLayoutFontTest, AlignmentPutsTheBlockAgainstTheChosenEdges) {
  const Rect2D rect{{-300, -150}, {600, 300}};
  const auto runs = TextLayout::Parse("LEVEL 12", TextStyle{kWhite, 60, false}, true);
  for (int a = 0; a < 9; ++a) {
    // The nine values run row by row: `a % 3` gives left, centre or right and `a / 3` gives upper,
    // middle or lower. For example, 5 is middle right.
    const auto alignment = static_cast<TextAlignment>(a);
    SCOPED_TRACE(a);
    const TextBlock block = TextLayout::Layout(*font, runs, rect, alignment, true, 1);
    // The space counts here, because layout records a pen position for it although it has no
    // picture.
    ASSERT_EQ(block.glyphs.size(), 8u);
    EXPECT_EQ(block.lines, 1);
    EXPECT_NEAR(block.bounds.size.y, 60, 0.01f) << "one line is as tall as the font size";
    const float x = a % 3 == 0 ? rect.min.x : a % 3 == 1 ? rect.Center().x - block.bounds.size.x / 2
                                                           : rect.Max().x - block.bounds.size.x;
    // With y upwards and a rectangle from -150 to 150, the 60-unit line has its lower edge at 90,
    // -30 or -150.
    const float y = a / 3 == 0 ? rect.Max().y - 60 : a / 3 == 1 ? rect.Center().y - 30 : rect.min.y;
    EXPECT_NEAR(block.bounds.min.x, x, 0.01f);
    EXPECT_NEAR(block.bounds.min.y, y, 0.01f);
    EXPECT_NEAR(block.glyphs.front().pen.x, x, 0.01f) << "the first pen starts the line";
  }
}

TEST_F(TextLayoutFontTest, LongTextWrapsAtSpacesWithinTheWidth) {
  const Rect2D rect{{0, 0}, {300, 400}};
  const auto runs = TextLayout::Parse("UNLOCK ON 12 LEVEL AND MORE", TextStyle{kWhite, 40, false}, true);
  const TextBlock wrapped = TextLayout::Layout(*font, runs, rect, TextAlignment::UpperLeft, true, 1);
  EXPECT_GT(wrapped.lines, 1);
  EXPECT_LE(wrapped.bounds.size.x, 300);
  // Starting at infinity lets the first line pass the "lower than the last" check.
  float lastBaseline = INFINITY;
  for (const auto& g : wrapped.glyphs) {
    // Checks the end of each glyph's advance as well as the block's bounds, so a single glyph
    // running over the edge is named in the failure.
    EXPECT_LE(g.pen.x + font->Advance(g.glyph, 40), 300.01f) << char(g.codepoint);
    // An exact comparison works because the rectangle starts at x 0 and the text is left-aligned.
    if (g.pen.x == 0) {  // each line starts at the left edge, lower than the last
      EXPECT_LT(g.pen.y, lastBaseline);
      lastBaseline = g.pen.y;
      EXPECT_NE(g.codepoint, U' ') << "a wrapped line does not start with a space";
    }
  }
  // The same runs with wrapping off must stay on one line and overflow, which shows that the
  // breaks above came from the width.
  const TextBlock single = TextLayout::Layout(*font, runs, rect, TextAlignment::UpperLeft, false, 1);
  EXPECT_EQ(single.lines, 1);
  EXPECT_GT(single.bounds.size.x, 300);

  const auto broken = TextLayout::Parse("ONE\nTWO\n\nFOUR", TextStyle{kWhite, 40, false}, true);
  const TextBlock lines = TextLayout::Layout(*font, broken, rect, TextAlignment::UpperLeft, true, 1.5f);
  EXPECT_EQ(lines.lines, 4);
  // Line breaks produce no glyphs: 3 + 3 + 4 = 10. Index 3 is therefore the T of TWO and index 6
  // the F of FOUR.
  EXPECT_EQ(lines.glyphs.size(), 10u);
  // Baselines are one natural line height times the spacing factor apart. FOUR sits three steps
  // below ONE, since the empty third line takes a step too.
  const float step = (font->Ascent(40) - font->Descent(40) + font->LineGap(40)) * 1.5f;
  EXPECT_NEAR(lines.glyphs[3].pen.y, lines.glyphs[0].pen.y - step, 0.01f);
  EXPECT_NEAR(lines.glyphs[6].pen.y, lines.glyphs[0].pen.y - 3 * step, 0.01f) << "an empty line keeps its height";
}

TEST_F(TextLayoutFontTest, BoldAndBiggerRunsTakeMoreRoom) {
  const Rect2D rect{{0, 0}, {2000, 400}};
  // Wrapping is off so that the measured width depends on the runs alone.
  auto width = [&](const char* text) {
    return TextLayout::Layout(*font, TextLayout::Parse(text, TextStyle{kWhite, 40, false}, true), rect,
                              TextAlignment::UpperLeft, false, 1)
        .bounds;
  };
  // Each of the five letters grows by `kBoldGrowth` times the size on both its sides, hence 5 * 2.
  EXPECT_NEAR(width("<b>MONEY</b>").size.x - width("MONEY").size.x, 5 * 2 * TextLayout::kBoldGrowth * 40, 0.01f);
  EXPECT_NEAR(width("<size=80>MONEY</size>").size.x, 2 * width("MONEY").size.x, 0.5f);
  EXPECT_NEAR(width("A<size=80>B</size>").size.y, 80, 0.01f) << "the tallest run sets the line";
}

// Labels drawn through the UI module: their glyph quads on the screen.
class TextDrawTest : public UiFixture {
 public:
  TextDrawTest() : canvas(MakeCanvas()) {
    RectTransform& rect = MakeBox("Label", canvas, {0, 0}, {600, 200});
    label = &rect.Object().AddComponent<Text>();
    label->SetFontSize(60);
    label->SetText("LEVEL 12");
  }
  /// The quads of every batch, which for text is every glyph picture.
  std::vector<OverlayVertex> Glyphs() {
    std::vector<OverlayVertex> all;
    // Batches are joined in drawing order, so an index into the result also tells what lies
    // beneath what.
    for (const auto& b : Draw().batches) all.insert(all.end(), b.vertices.begin(), b.vertices.end());
    return all;
  }
  Canvas& canvas;
  Text* label = nullptr;
};

TEST_F(TextDrawTest, GlyphsLandInsideTheLabelForEveryAlignment) {
  // These widths give scales of 2/3, 1 and 4/3. Tolerances are multiplied by the scale, so the
  // 12-unit gap becomes 8, 12 and 16 pixels.
  for (Vec2 s : {Vec2(720, 1280), Vec2(1080, 1920), Vec2(1440, 2560)}) {
    SetScreen(s.x, s.y);
    const Rect2D labelRect = label->GetComponent<RectTransform>()->ScreenRect();
    const float unit = canvas.Scale();
    for (int a = 0; a < 9; ++a) {
      SCOPED_TRACE(std::to_string(int(s.x)) + " wide, alignment " + std::to_string(a));
      label->SetAlignment(static_cast<TextAlignment>(a));
      const auto glyphs = Glyphs();
      // A fatal check, because the bounds below mean nothing if glyphs are missing.
      ASSERT_EQ(glyphs.size(), 7u * 6u) << "seven inked glyphs; the space has none";
      const Rect2D ink = BoundsOf(glyphs);
      EXPECT_GE(ink.min.x, labelRect.min.x);
      EXPECT_GE(ink.min.y, labelRect.min.y);
      EXPECT_LE(ink.Max().x, labelRect.Max().x);
      EXPECT_LE(ink.Max().y, labelRect.Max().y);
      // Hugging the chosen edge: within a few canvas units of side bearing and padding.
      const float gap = 12 * unit;
      if (a % 3 == 0) {
        EXPECT_LT(ink.min.x - labelRect.min.x, gap);
      }
      if (a % 3 == 1) {
        EXPECT_NEAR(ink.Center().x, labelRect.Center().x, gap);
      }
      if (a % 3 == 2) {
        EXPECT_LT(labelRect.Max().x - ink.Max().x, gap);
      }
      // In screen space the upper edge is the smallest y, the reverse of the layout test above.
      if (a / 3 == 0) {
        EXPECT_LT(ink.min.y - labelRect.min.y, gap + 14 * unit);  // ascender room above capitals
      }
      if (a / 3 == 1) {
        EXPECT_NEAR(ink.Center().y, labelRect.Center().y, gap);
      }
      if (a / 3 == 2) {
        EXPECT_LT(labelRect.Max().y - ink.Max().y, gap + 14 * unit);  // descender room below
      }
      // Capitals stand about two thirds of the size (descender to ascender), at the screen's resolution.
      EXPECT_NEAR(ink.size.y, 0.65f * 60 * unit, 3 * unit);
    }
  }
}

TEST_F(TextDrawTest, RichColoursAndTheOutlineReachTheVertices) {
  label->SetText("<color=#ff0000>A</color>B");
  label->SetColor({1, 1, 1, 0.5f});
  auto glyphs = Glyphs();
  // Vertices 0 to 5 belong to A and 6 to 11 to B.
  ASSERT_EQ(glyphs.size(), 12u);
  // The tag carries no alpha, yet the result is opaque red: the label's half alpha is replaced
  // together with its colour.
  EXPECT_EQ(glyphs[0].color, kRed) << "the tag's colour replaces the label's";
  EXPECT_EQ(glyphs[6].color, Color(1, 1, 1, 0.5f));
  EXPECT_LT(glyphs[0].position.x, glyphs[6].position.x) << "A before B";

  label->SetOutlineWidth(4);
  label->SetOutlineColor({0, 0, 0, 1});
  glyphs = Glyphs();
  // Both outline quads come first, at 0 and 6, and the glyphs follow at 12 and 18. This order
  // keeps one letter's outline from covering its neighbour.
  ASSERT_EQ(glyphs.size(), 24u) << "an outline quad under each glyph";
  EXPECT_EQ(glyphs[0].color, Color(0, 0, 0, 1));
  // The outline's alpha of 1 is multiplied by the 0.5 of the letter B it belongs to.
  EXPECT_EQ(glyphs[6].color, Color(0, 0, 0, 0.5f)) << "outlines fade with their glyph";
  EXPECT_EQ(glyphs[12].color, kRed);
  // The outline reaches four units beyond the glyph on each side.
  const Rect2D outline = BoundsOf(glyphs, 0, 6), glyph = BoundsOf(glyphs, 12, 6);
  EXPECT_NEAR(glyph.min.x - outline.min.x, 4, 1);
  EXPECT_NEAR(outline.Max().y - glyph.Max().y, 4, 1);
}

TEST_F(TextDrawTest, ChangesToTheLabelShowInTheNextDrawing) {
  EXPECT_EQ(Glyphs().size(), 7u * 6u);
  label->SetText("99$");
  EXPECT_EQ(Glyphs().size(), 3u * 6u);
  const float small = BoundsOf(Glyphs()).size.x;
  label->SetFontSize(120);
  // Doubling the font size doubles the width, give or take a few pixels, since the padding round a
  // glyph picture need not grow with it.
  EXPECT_NEAR(BoundsOf(Glyphs()).size.x, 2 * small, 4);
  label->GetComponent<RectTransform>()->SetSizeDelta({100, 200});  // narrower than the text: it overflows
  label->SetAlignment(TextAlignment::MiddleLeft);
  // The 100-unit label is centred on 540, so its left edge is at 490. Overflowing text must still
  // start there.
  EXPECT_NEAR(BoundsOf(Glyphs()).min.x, 490, 10);
  label->SetColor(kGreen);
  EXPECT_EQ(Glyphs().at(0).color, kGreen);
}

TEST_F(TextDrawTest, ThePressedTintReachesTheText) {
  // The same kind of tint that a button puts on its target graphic, so a label can serve as one.
  label->SetTint({0.5f, 0.5f, 0.5f, 1});
  EXPECT_EQ(Glyphs().at(0).color, Color(0.5f, 0.5f, 0.5f, 1));
}

TEST_F(TextDrawTest, GlyphPicturesAreCoverageOnWhite) {
  label->SetText("O");
  const OverlayList list = Draw();
  ASSERT_EQ(list.batches.size(), 1u);
  const auto& v = list.batches[0].vertices;
  const OverlayImage& page = *list.batches[0].image;
  // Sample the glyph picture along its middle row: ink on both sides, the hole in between.
  Vec2 uvMin(INFINITY), uvMax(-INFINITY);
  // The quad's corners give the picture's rectangle within the page, in texture coordinates from 0
  // to 1.
  for (const auto& x : v) {
    uvMin = glm::min(uvMin, x.uv);
    uvMax = glm::max(uvMax, x.uv);
  }
  const int row = int((uvMin.y + uvMax.y) / 2 * page.height);
  const int left = int(uvMin.x * page.width), right = int(uvMax.x * page.width);
  // Pixels are four bytes each with alpha last, hence `* 4 + 3`. The index is widened to `size_t`
  // before multiplying.
  auto alpha = [&](int x) { return page.pixels[(size_t(row) * page.width + x) * 4 + 3]; };
  // The colour bytes are white even in the leftmost column, where there may be little or no ink,
  // so blending at the glyph's rim brings in no dark fringe.
  EXPECT_EQ(page.pixels[(size_t(row) * page.width + left) * 4], 255) << "white under the coverage";
  int inked = 0, holes = 0;
  for (int x = left; x < right; ++x) {
    if (alpha(x) > 200) ++inked;
    if (alpha(x) == 0) ++holes;
  }
  EXPECT_GT(inked, 4);
  EXPECT_GT(holes, 4);
  EXPECT_GT(page.version, 0u);
}

TEST(TextFontTest, AMissingFontIsReportedOnceAndTextDrawsNothing) {
  // Declared before the engine, so it exists before the module is built and is destroyed after the
  // engine.
  LogCapture log;
  Engine engine;
  auto module = std::make_unique<UiModule>(engine, "/nowhere/content");
  // The raw pointer is taken before ownership moves to the engine, and stays usable as long as the
  // engine keeps the module.
  UiModule* ui = module.get();
  engine.AddModule(std::move(module));
  SceneObject& o = engine.CreateObject("Canvas");
  o.AddComponent<Canvas>();
  SceneObject& labelObject = engine.CreateObject("Label", &o.GetTransform());
  labelObject.AddComponent<RectTransform>();
  labelObject.AddComponent<Text>().SetText("HELLO");
  OverlayList list;
  // Built twice because a label asks for its font at each drawing, yet the failure must be logged
  // a single time.
  ui->BuildOverlay(list, 720, 1280);
  ui->BuildOverlay(list, 720, 1280);
  EXPECT_TRUE(list.batches.empty());
  EXPECT_EQ(log.Count("/nowhere/content/fonts/DejaVuSans-Bold.ttf: cannot open the font file"), 1);
}

TEST_F(FontTest, AtlasKeepsOneGlyphPerSizeAndThickening) {
  GlyphAtlas atlas(*font, 256);
  const int a = font->GlyphIndex(U'A');
  // The reference is read again after further `Get` calls, so adding glyphs must not move existing
  // entries.
  const AtlasGlyph& plain = atlas.Get(a, 40, 0);
  EXPECT_EQ(&atlas.Get(a, 40, 0), &plain) << "made once";
  const AtlasGlyph& thick = atlas.Get(a, 40, 3);
  // A thickening of 3 widens the picture on all four sides: the size grows by 6 in each direction
  // and the offset moves back by 3.
  EXPECT_EQ(thick.size, plain.size + Vec2(6));
  EXPECT_EQ(thick.offset, plain.offset - Vec2(3));
  EXPECT_EQ(atlas.Get(font->GlyphIndex(U' '), 40, 0).page, nullptr) << "a space has no picture";
  // Filling small pages opens new ones; too many are dropped before the next frame.
  for (int size = 20; atlas.PageCount() < 6; size += 4) atlas.Get(font->GlyphIndex(U'W'), size, 0);
  // Six pages exceed the limit of 4, and all of them go, not just the two in excess. The glyph
  // references taken above are not used past this point.
  atlas.BeginFrame(4);
  EXPECT_EQ(atlas.PageCount(), 0u);
  // The same glyph is made anew after the pages are dropped.
  EXPECT_NE(atlas.Get(a, 40, 0).page, nullptr);
}

}  // namespace
}  // namespace shardshot::testing
