/*
 * Checks how a laid-out canvas becomes a list of triangle batches, and how the pictures those
 * batches use are made or loaded. The canvas tests start from one blue panel, change it or hang
 * children on it, then call Draw() and judge the returned list by vertex counts, bounds, summed
 * area, texture coordinates and batch images. A list shows the scene as it was at its Draw(), so a
 * test draws again after each change it wants to see. The sprite tests need no canvas: they read
 * alpha bytes straight from the generated pictures, or send files through a library and a captured
 * log.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "UiFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteLibrary.h"

namespace shardshot::testing {
namespace {

// A 400x200 panel at the centre of a 1080x1920 screen: pixels (340, 860) to (740, 1060).
class OverlayTest : public UiFixture {
 public:
  // The base fixture is built before this body runs, so its engine and 1080x1920 screen are there
  // for MakeCanvas. The panel is kept as an Image because most tests go on to change its look, not
  // its place.
  OverlayTest() : canvas(MakeCanvas()) {
    RectTransform& rect = MakeBox("Panel", canvas, {0, 0}, {400, 200});
    panel = &rect.Object().AddComponent<Image>();
    panel->SetColor(kBlue);
  }
  // The one anchor serves as both anchor corners and as the pivot, so the image sits inside its
  // parent against that point. With {0, 1} its top left corner lies on the parent's top left; with
  // {0.5, 0.5} the two centres meet.
  Image& AddImage(const std::string& name, Component& parent, Vec2 anchor, Vec2 size, const Color& color) {
    Image& image = MakeElement(name, parent, anchor, anchor, {0, 0}, size, anchor).Object().AddComponent<Image>();
    image.SetColor(color);
    return image;
  }
  static constexpr Color kBlue{0.2f, 0.4f, 0.8f, 1};
  static constexpr Color kRed{1, 0, 0, 1};
  static constexpr Rect2D kPanel{{340, 860}, {400, 200}};

  Canvas& canvas;
  Image* panel = nullptr;
};

TEST_F(OverlayTest, APanelAndItsBadgeAreTwoColouredRectanglesInDrawOrder) {
  AddImage("Badge", *panel, {0, 1}, {100, 50}, kRed);  // pinned inside the top left corner
  const OverlayList list = Draw();
  // Every plain rectangle is two triangles, six vertices, so the panel takes vertices 0 to 5 and
  // the badge 6 to 11. Parent before child is what puts the badge on top.
  ASSERT_EQ(list.batches.size(), 1u) << "plain colours share one batch";
  const auto& v = list.batches[0].vertices;
  EXPECT_EQ(list.batches[0].image, nullptr);
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(BoundsOf(v, 0, 6), kPanel);
  EXPECT_EQ(BoundsOf(v, 6, 6), (Rect2D{{340, 860}, {100, 50}}));
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(v[i].color, kBlue);
  for (size_t i = 6; i < 12; ++i) EXPECT_EQ(v[i].color, kRed);
  // The area is summed over triangles, so the part of the panel under the badge counts twice:
  // 80000 + 5000 = 85000.
  EXPECT_FLOAT_EQ(AreaOf(v), 400 * 200 + 100 * 50);
}

// Three switches with different reach: an inactive object takes its whole subtree away, a disabled
// Image hides only its own rectangle, and a disabled canvas empties the list.
TEST_F(OverlayTest, InactiveObjectsAndDisabledGraphicsDrawNothing) {
  Image& badge = AddImage("Badge", *panel, {0, 1}, {100, 50}, kRed);
  AddImage("Inner", badge, {0.5f, 0.5f}, {10, 10}, kRed);
  badge.Object().SetActive(false);
  EXPECT_EQ(Draw().batches.at(0).vertices.size(), 6u) << "the badge and its child are gone";
  badge.Object().SetActive(true);
  badge.SetEnabled(false);
  EXPECT_EQ(Draw().batches.at(0).vertices.size(), 12u) << "the badge is hidden, its child is not";
  canvas.SetEnabled(false);
  EXPECT_TRUE(Draw().batches.empty());
}

// The scale is 720 / 1080 = 2/3 on the first screen, so the panel's left edge at 340 moves to
// 226.667 and its width of 400 becomes 266.667. The second screen scales by 4/3.
TEST_F(OverlayTest, TheSameLayoutScalesWithTheScreen) {
  SetScreen(720, 1280);
  ExpectNear(BoundsOf(Draw().batches.at(0).vertices), {{226.667f, 573.333f}, {266.667f, 133.333f}});
  SetScreen(1440, 2560);
  ExpectNear(BoundsOf(Draw().batches.at(0).vertices), {{453.333f, 1146.667f}, {533.333f, 266.667f}});
}

TEST_F(OverlayTest, RoundedCornersSliceTheCornerDiscOverThePanel) {
  panel->SetCornerRadius(40);
  // One batch still suffices, since all nine pieces take their texels from the same disc picture.
  const OverlayList list = Draw();
  ASSERT_EQ(list.batches.size(), 1u);
  const auto& batch = list.batches[0];
  ASSERT_NE(batch.image, nullptr);
  EXPECT_EQ(batch.vertices.size(), 9u * 6u) << "nine pieces";
  EXPECT_EQ(BoundsOf(batch.vertices), kPanel);
  // The top left piece is a 40x40 corner showing the disc's top left quarter.
  const Rect2D corner = BoundsOf(batch.vertices, 0, 6);
  EXPECT_EQ(corner, (Rect2D{{340, 860}, {40, 40}}));
  // Vertex 0 is the piece's outer corner and vertex 2 the one diagonally opposite, so these two
  // coordinates pin the whole quarter of the disc. A change in the order of a rectangle's vertices
  // would break this check.
  EXPECT_EQ(batch.vertices[0].uv, Vec2(0, 0));
  EXPECT_EQ(batch.vertices[2].uv, Vec2(0.5f, 0.5f));
  // The disc is transparent in its corner and solid at its centre, so the panel's corners are round.
  const OverlayImage& disc = *batch.image;
  // Pixels are four bytes each with alpha last, so byte 3 is the alpha of the top left pixel; the
  // next line finds the middle pixel by row * width + column.
  EXPECT_EQ(disc.pixels[3], 0);
  EXPECT_EQ(disc.pixels[((disc.height / 2) * disc.width + disc.width / 2) * 4 + 3], 255);

  // Each axis is limited to half the panel by itself, so the corner piece becomes 200 wide and 100
  // tall, no longer square.
  panel->SetCornerRadius(500);  // larger than the panel: the corners meet in the middle
  EXPECT_EQ(BoundsOf(Draw().batches.at(0).vertices, 0, 6), (Rect2D{{340, 860}, {200, 100}}));
}

// One fill setting and the pixels it should leave. Origin 0 is the left or the bottom, origin 1
// the right or the top.
struct FillCase {
  ImageFill method;
  int origin;
  float amount;
  Rect2D bounds;
};

TEST_F(OverlayTest, LinearFillsShowTheirShareFromTheirOrigin) {
  // A quarter of 400 is 100 pixels, starting at 340 from the left or at 740 - 100 = 640 from the
  // right. Three tenths of 200 is 60, which from the bottom starts at 1060 - 60 = 1000.
  const FillCase cases[] = {
      {ImageFill::Horizontal, 0, 0.25f, {{340, 860}, {100, 200}}},
      {ImageFill::Horizontal, 1, 0.25f, {{640, 860}, {100, 200}}},
      {ImageFill::Vertical, 0, 0.3f, {{340, 1000}, {400, 60}}},  // from the bottom (screen y grows down)
      {ImageFill::Vertical, 1, 0.3f, {{340, 860}, {400, 60}}},
      {ImageFill::Horizontal, 0, 1.0f, kPanel},
  };
  panel->SetCornerRadius(20);  // the fill cuts through sliced pieces too
  for (const auto& c : cases) {
    panel->SetFillMethod(c.method);
    panel->SetFillOrigin(c.origin);
    panel->SetFillAmount(c.amount);
    SCOPED_TRACE(std::to_string(int(c.method)) + " from " + std::to_string(c.origin));
    ExpectNear(BoundsOf(Draw().batches.at(0).vertices), c.bounds);
  }
  // Nothing to show means no batch at all, not a batch without vertices.
  panel->SetFillAmount(0);
  EXPECT_TRUE(Draw().batches.empty());
}

TEST_F(OverlayTest, RadialFillsCoverTheirShareOfTheTurn) {
  // A square keeps the sums simple: an eighth of a turn is a triangle with two sides of 100, area
  // 5000, which is 0.125 of 40000.
  panel->GetComponent<RectTransform>()->SetSizeDelta({200, 200});
  panel->SetFillMethod(ImageFill::Radial);
  // Every eighth of a turn sweeps an equal triangle of a square.
  for (float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.875f, 1.0f}) {
    panel->SetFillAmount(amount);
    EXPECT_NEAR(AreaOf(Draw().batches.at(0).vertices), amount * 200 * 200, 1.0f) << amount;
  }
  // The sweep follows the angle: a tenth of a turn from the top reaches tan(36 degrees) across.
  panel->SetFillAmount(0.1f);
  // About 3633, not the 4000 that a plain tenth of the area would give, so a fill that scaled area
  // instead of angle would fail here.
  EXPECT_NEAR(AreaOf(Draw().batches.at(0).vertices), 0.5f * 100 * 100 * std::tan(36 * math::Deg2Rad), 1.0f);
  panel->SetFillAmount(0.6f);
  // Half a turn covers 20000, and the remaining tenth repeats the triangle above on the opposite
  // side.
  EXPECT_NEAR(AreaOf(Draw().batches.at(0).vertices), 20000 + 0.5f * 100 * 100 * std::tan(36 * math::Deg2Rad), 1.0f);
  // A quarter turn clockwise from the top is the top right quadrant; anticlockwise the top left.
  panel->SetFillAmount(0.25f);
  EXPECT_EQ(BoundsOf(Draw().batches.at(0).vertices), (Rect2D{{540, 860}, {100, 100}}));
  panel->SetFillClockwise(false);
  EXPECT_EQ(BoundsOf(Draw().batches.at(0).vertices), (Rect2D{{440, 860}, {100, 100}}));
  // The anticlockwise setting from the step above is still in force.
  panel->SetFillOrigin(2);  // from the bottom, anticlockwise: the bottom right quadrant
  EXPECT_EQ(BoundsOf(Draw().batches.at(0).vertices), (Rect2D{{540, 960}, {100, 100}}));
}

TEST_F(OverlayTest, AProgressBarShowsItsValueAsTheFill) {
  Image& fill = AddImage("Fill", *panel, {0, 0.5f}, {400, 200}, kRed);
  fill.SetFillMethod(ImageFill::Horizontal);
  auto& bar = panel->Object().AddComponent<ProgressBar>();
  // The child named "Fill" is not picked up by its name; the bar falls back to the Image on its
  // own object.
  EXPECT_EQ(bar.FillImage(), panel) << "without an authored fill image it fills its own";
  panel->SetFillMethod(ImageFill::Horizontal);
  bar.SetValue(0.6f);
  EXPECT_FLOAT_EQ(panel->FillAmount(), 0.6f);
  // Values outside 0 to 1 are clamped: 7 is held as 1 and -1 as 0.
  bar.SetValue(7);
  EXPECT_EQ(bar.Value(), 1);
  bar.SetValue(-1);
  EXPECT_EQ(bar.Value(), 0);
  // At value 0 the panel gives no vertices, so these six belong to the child image, which the bar
  // does not drive.
  EXPECT_EQ(Draw().batches.at(0).vertices.size(), 6u) << "an empty bar draws only the fill image";
}

TEST_F(OverlayTest, ImagesWithPicturesGetTheirOwnBatches) {
  AddImage("Reticle", *panel, {0.5f, 0.5f}, {100, 100}, Color(1)).SetSprite(std::string("reticle"));
  AddImage("Dot", *panel, {0.5f, 0.5f}, {10, 10}, kRed);
  const OverlayList list = Draw();
  // The dot is plain like the panel, yet it cannot join the panel's batch: it would then be drawn
  // before the reticle instead of over it.
  ASSERT_EQ(list.batches.size(), 3u);
  EXPECT_EQ(list.batches[0].image, nullptr);
  ASSERT_NE(list.batches[1].image, nullptr);
  EXPECT_EQ(list.batches[1].vertices[0].uv, Vec2(0, 0));
  EXPECT_EQ(BoundsOf(list.batches[1].vertices), (Rect2D{{490, 910}, {100, 100}}));
  EXPECT_EQ(list.batches[2].image, nullptr);
}

TEST_F(OverlayTest, PreserveAspectFitsThePictureInside) {
  panel->SetSprite(Sprite::Circle(64));  // square picture in a 400x200 panel
  panel->SetPreserveAspect(true);
  // The height of 200 is the limit, so the picture is 200 wide and the spare 200 is split evenly:
  // 340 + 100 = 440.
  EXPECT_EQ(BoundsOf(Draw().batches.at(0).vertices), (Rect2D{{440, 860}, {200, 200}}));
}

TEST(SpriteTest, CodeDrawnShapesHaveSmoothEdges) {
  const auto circle = Sprite::Circle(64);
  const auto alpha = [](const OverlayImage& image, int x, int y) { return image.pixels[(y * image.width + x) * 4 + 3]; };
  EXPECT_EQ(alpha(*circle->image, 32, 32), 255);
  EXPECT_EQ(alpha(*circle->image, 0, 0), 0);
  // The pixel's middle is about 31.8 from the centre, just inside a radius of 32, so it is partly
  // covered. The wide range asks for a soft edge without fixing the exact alpha.
  const int edge = alpha(*circle->image, 9, 9);  // the rim runs through this pixel at 45 degrees
  EXPECT_GT(edge, 60);
  EXPECT_LT(edge, 200);
  EXPECT_EQ(circle->border, Vec4(32)) << "sliced through the middle";

  const auto ring = Sprite::Ring(64, 8);
  EXPECT_EQ(alpha(*ring->image, 32, 32), 0) << "a ring is open in the middle";
  EXPECT_EQ(alpha(*ring->image, 32, 4), 255);

  const auto reticle = Sprite::Reticle(128);
  EXPECT_EQ(alpha(*reticle->image, 64, 64), 255) << "centre dot";
  EXPECT_EQ(alpha(*reticle->image, 64, 40), 0) << "gap between the dot and the ticks";
  EXPECT_EQ(alpha(*reticle->image, 64, 18), 255) << "the top tick";

  // Pixel rows run downward: the tip is at the top.
  const auto arrow = Sprite::Arrow(128);
  const struct {
    const char* where;
    int x, y;
    bool opaque;
  } arrowPixels[] = {
      {"just under the tip", 64, 16, true},      {"beside the tip", 30, 16, false},
      {"across the head's base", 16, 60, true},  {"the other side of the base", 112, 60, true},
      {"the shaft", 64, 100, true},              {"beside the shaft", 32, 100, false},
      {"the other side of the shaft", 96, 100, false}, {"the bottom corner", 4, 124, false},
  };
  // Solid points need only exceed 200, which leaves room for edge smoothing, while points outside
  // the arrow must be exactly clear.
  for (const auto& c : arrowPixels) {
    SCOPED_TRACE(c.where);
    if (c.opaque)
      EXPECT_GT(alpha(*arrow->image, c.x, c.y), 200);
    else
      EXPECT_EQ(alpha(*arrow->image, c.x, c.y), 0);
  }
}

// The danger glow's frame and the hit marker's cross.
TEST(SpriteTest, TheEdgeGlowIsOpaqueAtTheBorderClearInsideAndTheHitCrossIsOpenInTheMiddle) {
  const auto alpha = [](const OverlayImage& image, int x, int y) { return image.pixels[(y * image.width + x) * 4 + 3]; };
  const auto glow = Sprite::EdgeGlow(40);
  const OverlayImage& g = *glow->image;
  // Two bands of 40 and one middle pixel make 81. The later reads go up to index 80, so a wrong
  // width has to stop the test here.
  ASSERT_EQ(g.width, 81);
  EXPECT_EQ(glow->border, Vec4(40)) << "the bands keep their width on any screen";
  EXPECT_EQ(alpha(g, 40, 40), 0) << "the middle, which stretches, is clear";
  EXPECT_GT(alpha(g, 0, 40), 245);
  EXPECT_GT(alpha(g, 80, 40), 245);
  EXPECT_GT(alpha(g, 40, 0), 245);
  EXPECT_GT(alpha(g, 0, 0), 245) << "the corners glow too";
  // Fading all the way across the band, from either side.
  for (int x = 1; x <= 40; ++x) EXPECT_LE(alpha(g, x, 40), alpha(g, x - 1, 40)) << x;
  EXPECT_EQ(alpha(g, 40, 20), alpha(g, 40, 60)) << "the same from both sides";
  // Halfway across the band the alpha must be well away from both ends, which a hard step would
  // fail even though it never rises inward.
  EXPECT_GT(alpha(g, 20, 40), 40);
  EXPECT_LT(alpha(g, 20, 40), 215);

  const auto cross = Sprite::HitCross(128);
  const OverlayImage& c = *cross->image;
  EXPECT_EQ(alpha(c, 64, 64), 0) << "the reticle's dot shows through the middle";
  // The four points lie 28 pixels from the centre on each axis, one on every diagonal stroke. Only
  // the first pair names its type; the list's element type is deduced from it.
  for (auto [x, y] : {std::pair{36, 36}, {92, 36}, {36, 92}, {92, 92}}) EXPECT_EQ(alpha(c, x, y), 255) << x << "," << y;
  EXPECT_EQ(alpha(c, 64, 20), 0) << "nothing on the axes";
  EXPECT_EQ(alpha(c, 2, 2), 0) << "the strokes stop short of the corners";
}

TEST(SpriteTest, PicturesLoadFromPngFilesAndFaultsNameTheFile) {
  const auto dir = std::filesystem::temp_directory_path() / "shardshot-ui-sprites";
  std::filesystem::create_directories(dir / "ui");
  // Red, green, blue and a half-transparent white; the last shows that loading leaves colour bytes
  // alone when alpha is below 255. Each row is 2 * 4 = 8 bytes, the stride passed to the writer.
  const uint8_t pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  ASSERT_TRUE(stbi_write_png((dir / "ui" / "tiny.png").c_str(), 2, 2, 4, pixels, 8));
  std::filesystem::create_directories(dir / "broken");
  { std::ofstream((dir / "ui" / "broken.png").string()) << "not a png"; }

  LogCapture log;
  SpriteLibrary sprites(dir);
  const auto tiny = sprites.Find("ui/tiny.png");
  ASSERT_NE(tiny, nullptr);
  EXPECT_EQ(tiny->image->width, 2);
  EXPECT_EQ(std::vector<uint8_t>(tiny->image->pixels), std::vector<uint8_t>(std::begin(pixels), std::end(pixels)));
  // Comparing the results themselves, not their pixels, shows that the second call returns the
  // same sprite.
  EXPECT_EQ(sprites.Find("ui/tiny.png"), tiny) << "loaded once";

  EXPECT_EQ(sprites.Find("ui/broken.png"), nullptr);
  EXPECT_EQ(sprites.Find("ui/missing.png"), nullptr);
  // A bare name is looked up among the known sprites, so its message differs from that of an
  // unreadable file. The repeated search after it is there for the count of one below.
  EXPECT_EQ(sprites.Find("sparkle"), nullptr);
  EXPECT_EQ(sprites.Find("ui/missing.png"), nullptr);
  EXPECT_TRUE(log.Contains((dir / "ui" / "broken.png").string() + ": cannot read the picture"));
  EXPECT_TRUE(log.Contains((dir / "ui" / "missing.png").string() + ": cannot read the picture"));
  EXPECT_TRUE(log.Contains("sprite 'sparkle': no such sprite"));
  EXPECT_EQ(log.Count("missing.png"), 1) << "a fault is told once";
  std::filesystem::remove_all(dir);
}

// A plain opaque rectangle over the whole screen (an advertisement's backdrop) hides what was
// drawn before it, so the renderer can leave the level out; anything short of that hides nothing.
TEST_F(OverlayTest, OnlyAnOpaquePlainRectangleOverTheWholeScreenHidesWhatIsUnderIt) {
  struct Case {
    const char* what;
    float alpha;
    float cornerRadius;
    float inset;   // pixels of screen left uncovered at each side
    float degrees; // turned about the screen's centre
    bool covers;
  };
  // The last row is 1480x2320, large enough that the screen's corners still fall inside it after
  // 10 degrees; the turn alone is enough for it not to count as a cover.
  const Case cases[] = {
      {"opaque, square, edge to edge", 1, 0, 0, 0, true},
      {"almost opaque", 0.97f, 0, 0, 0, false},
      {"rounded corners let the corners show", 1, 60, 0, 0, false},
      {"a strip left at each side", 1, 0, 10, 0, false},
      {"turned, so its corners stick out and its edges leave gaps", 1, 0, -200, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas& top = MakeCanvas("Top");
    top.SetSortingOrder(10);
    // Anchored to the whole canvas, the size delta is added to the canvas size: an inset of 10
    // gives 1080 - 20 = 1060 across, and a negative inset reaches past the screen.
    RectTransform& rect = MakeElement("Cover", top, Vec2(0), Vec2(1), Vec2(0), Vec2(-2 * c.inset));
    rect.GetTransform().SetLocalEulerAngles({0, 0, c.degrees});
    Image& cover = rect.Object().AddComponent<Image>();
    cover.SetColor({0.1f, 0.1f, 0.2f, c.alpha});
    cover.SetCornerRadius(c.cornerRadius);
    const OverlayList list = Draw();
    EXPECT_EQ(list.coversScene, c.covers);
    size_t vertices = 0;
    for (const OverlayBatch& b : list.batches) vertices += b.vertices.size();
    if (c.covers) {
      EXPECT_EQ(vertices, 6u) << "the panel under the cover is dropped";
      EXPECT_EQ(BoundsOf(list.batches.at(0).vertices), (Rect2D{{0, 0}, {1080, 1920}}));
    } else {
      EXPECT_GT(vertices, 6u) << "the panel under it is still drawn";
    }
    // Each pass makes its own canvas, so this one must go out of play; the opaque cover of the
    // first case would otherwise still hide the panel in the later ones.
    top.Object().SetActive(false);
  }
}

TEST_F(OverlayTest, AnImageWithAMissingSpriteDrawsItsColour) {
  // Capture starts before the sprite is set, so the message is caught whether the file is looked
  // for then or at the draw.
  LogCapture log;
  panel->SetSprite(std::string("ui/nowhere.png"));
  const OverlayList list = Draw();
  EXPECT_EQ(list.batches.at(0).image, nullptr);
  EXPECT_EQ(BoundsOf(list.batches[0].vertices), kPanel);
  EXPECT_TRUE(log.Contains("nowhere.png: cannot read the picture"));
}

}  // namespace
}  // namespace shardshot::testing
