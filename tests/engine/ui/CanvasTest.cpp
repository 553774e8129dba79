#include <gtest/gtest.h>

#include "UiFixture.h"

namespace shardshot::testing {
namespace {

constexpr float kTolerance = 0.01f;

using CanvasTest = UiFixture;

struct ScaleCase {
  Vec2 screen;
  float scale;
  Vec2 canvasSize;
};

TEST_F(CanvasTest, ScalesThePortraitReferenceToEveryScreen) {
  const ScaleCase cases[] = {
      {{720, 1280}, 2.0f / 3.0f, {1080, 1920}},
      {{1080, 1920}, 1.0f, {1080, 1920}},
      {{1440, 2560}, 4.0f / 3.0f, {1080, 1920}},
      // Landscape desktop windows keep the full reference height and gain width.
      {{1280, 720}, 0.375f, {3413.333f, 1920}},
      {{1920, 1080}, 0.5625f, {3413.333f, 1920}},
      // A phone taller than 9:16 keeps the height too, with a narrower canvas.
      {{1080, 2400}, 1.25f, {864, 1920}},
  };
  Canvas& canvas = MakeCanvas();
  for (const auto& c : cases) {
    canvas.SetScreenSize(c.screen);
    EXPECT_NEAR(canvas.Scale(), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y;
    EXPECT_NEAR(canvas.Size().x, c.canvasSize.x, kTolerance) << c.screen.x << "x" << c.screen.y;
    EXPECT_NEAR(canvas.Size().y, c.canvasSize.y, kTolerance) << c.screen.x << "x" << c.screen.y;
  }
}

TEST_F(CanvasTest, MatchFactorBlendsWidthAndHeight) {
  Canvas& canvas = MakeCanvas();
  canvas.SetScreenSize({1280, 720});
  canvas.SetMatchWidthOrHeight(0);
  EXPECT_NEAR(canvas.Scale(), 1280.0f / 1080.0f, 1e-4f);
  canvas.SetMatchWidthOrHeight(0.5f);  // the geometric mean of the two ratios
  EXPECT_NEAR(canvas.Scale(), std::sqrt(1280.0f / 1080.0f * 720.0f / 1920.0f), 1e-4f);
}

struct AnchorCase {
  Vec2 screen;
  Rect2D corner;  // a 200x100 badge 40 units in from the top right corner
  Rect2D bar;     // a bar stretched along the bottom with 40-unit margins, 60 up, 120 tall
  Rect2D box;     // a 300x300 box at (100, -200) from the centre
};

TEST_F(CanvasTest, AnchorsPlaceElementsOnEveryScreen) {
  const AnchorCase cases[] = {
      {{720, 1280}, {{560, 26.667f}, {133.333f, 66.667f}}, {{26.667f, 1160}, {666.667f, 80}},
       {{326.667f, 673.333f}, {200, 200}}},
      {{1080, 1920}, {{840, 40}, {200, 100}}, {{40, 1740}, {1000, 120}}, {{490, 1010}, {300, 300}}},
      {{1440, 2560}, {{1120, 53.333f}, {266.667f, 133.333f}}, {{53.333f, 2320}, {1333.333f, 160}},
       {{653.333f, 1346.667f}, {400, 400}}},
      {{1280, 720}, {{1190, 15}, {75, 37.5f}}, {{15, 652.5f}, {1250, 45}}, {{621.25f, 378.75f}, {112.5f, 112.5f}}},
  };
  Canvas& canvas = MakeCanvas();
  RectTransform& corner = MakeElement("Corner", canvas, {1, 1}, {1, 1}, {-40, -40}, {200, 100}, {1, 1});
  RectTransform& bar = MakeElement("Bar", canvas, {0, 0}, {1, 0}, {0, 60}, {-80, 120}, {0.5f, 0});
  RectTransform& box = MakeBox("Box", canvas, {100, -200}, {300, 300});
  for (const auto& c : cases) {
    SetScreen(c.screen.x, c.screen.y);
    Draw();  // one layout pass
    const std::string at = std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y));
    SCOPED_TRACE(at);
    ExpectNear(corner.ScreenRect(), c.corner);
    ExpectNear(bar.ScreenRect(), c.bar);
    ExpectNear(box.ScreenRect(), c.box);
    // The anchored positions are what was authored, whatever the screen.
    EXPECT_EQ(corner.AnchoredPosition(), Vec2(-40, -40)) << at;
    EXPECT_EQ(bar.AnchoredPosition(), Vec2(0, 60)) << at;
  }
}

TEST_F(CanvasTest, ChildRectanglesFollowTheirParent) {
  Canvas& canvas = MakeCanvas();
  RectTransform& panel = MakeBox("Panel", canvas, {0, 0}, {400, 200});
  // Stretched with 10-unit margins, and a 50x50 square pinned to the panel's bottom left.
  RectTransform& inner = MakeElement("Inner", panel, {0, 0}, {1, 1}, {0, 0}, {-20, -20});
  RectTransform& pin = MakeElement("Pin", panel, {0, 0}, {0, 0}, {0, 0}, {50, 50}, {0, 0});
  EXPECT_EQ(inner.Rect(), (Rect2D{{-190, -90}, {380, 180}}));
  EXPECT_EQ(inner.GetTransform().LocalPosition(), Vec3(0));
  EXPECT_EQ(pin.GetTransform().LocalPosition(), Vec3(-200, -100, 0));

  panel.SetSizeDelta({600, 200});  // the children follow at once
  EXPECT_EQ(inner.Rect().size, Vec2(580, 180));
  EXPECT_EQ(pin.ScreenRect(), (Rect2D{{240, 1010}, {50, 50}}));
}

TEST_F(CanvasTest, MovingTheTransformMovesTheAnchoredPosition) {
  Canvas& canvas = MakeCanvas();
  RectTransform& badge = MakeElement("Badge", canvas, {1, 1}, {1, 1}, {-40, -40}, {100, 100}, {1, 1});
  badge.GetTransform().SetLocalPosition({400, 800, 0});  // the canvas's top right is (540, 960)
  EXPECT_EQ(badge.AnchoredPosition(), Vec2(-140, -160));

  // A wider screen moves the corner; the badge keeps its offset from it.
  SetScreen(1280, 720);
  Draw();
  EXPECT_EQ(badge.AnchoredPosition(), Vec2(-140, -160));
  EXPECT_NEAR(badge.GetTransform().LocalPosition().x, canvas.Size().x / 2 - 140, kTolerance);
}

TEST_F(CanvasTest, ScreenAndCanvasPointsRoundTrip) {
  Canvas& canvas = MakeCanvas();
  RectTransform& panel = MakeBox("Panel", canvas, {120, -300}, {400, 200});
  panel.GetTransform().SetLocalEulerAngles({0, 0, 30});
  panel.GetTransform().SetLocalScale({1.5f, 0.5f, 1});
  const Vec2 screens[] = {{720, 1280}, {1080, 1920}, {1440, 2560}, {1280, 720}};
  const Vec2 points[] = {{0, 0}, {123.5f, 987.25f}, {719, 1279}, {-50, 3000}};
  for (Vec2 s : screens) {
    SetScreen(s.x, s.y);
    EXPECT_EQ(canvas.ScreenToCanvas(s * 0.5f), Vec2(0)) << "the screen centre is the canvas origin";
    const Vec2 topLeft = canvas.ScreenToCanvas({0, 0});
    EXPECT_NEAR(topLeft.x, -canvas.Size().x / 2, kTolerance);
    EXPECT_NEAR(topLeft.y, canvas.Size().y / 2, kTolerance) << "canvas y points up";
    for (Vec2 p : points) {
      const Vec2 back = canvas.CanvasToScreen(canvas.ScreenToCanvas(p));
      EXPECT_NEAR(back.x, p.x, kTolerance);
      EXPECT_NEAR(back.y, p.y, kTolerance);
      // Through a rotated, scaled element and back out through its canvas transform.
      const Vec2 local = panel.ScreenToLocal(p);
      const Vec2 again = canvas.CanvasToScreen(TransformPoint(panel.LocalToCanvas(), local));
      EXPECT_NEAR(again.x, p.x, 0.05f);
      EXPECT_NEAR(again.y, p.y, 0.05f);
    }
  }
  // The element's pivot lies at its anchored position.
  SetScreen(1080, 1920);
  const Vec2 pivot = panel.ScreenToLocal(canvas.CanvasToScreen({120, -300}));
  EXPECT_NEAR(pivot.x, 0, kTolerance);
  EXPECT_NEAR(pivot.y, 0, kTolerance);
}

TEST_F(CanvasTest, WorldPointsReachTheCanvasThroughACamera) {
  Canvas& canvas = MakeCanvas();
  SetScreen(720, 1280);
  // A stand-in camera: 100 pixels per world unit around the screen centre, depth along z.
  const WorldToScreen camera = [](const Vec3& w) { return Vec3(360 + w.x * 100, 640 - w.y * 100, w.z); };
  const auto ahead = canvas.WorldToCanvas({1, 2, 5}, camera);
  ASSERT_TRUE(ahead.has_value());
  EXPECT_NEAR(ahead->x, 150, kTolerance);  // 100 pixels at 2/3 pixel per unit
  EXPECT_NEAR(ahead->y, 300, kTolerance);
  EXPECT_FALSE(canvas.WorldToCanvas({1, 2, -5}, camera).has_value()) << "behind the camera";
  EXPECT_FALSE(canvas.WorldToCanvas({1, 2, 5}, nullptr).has_value());
}

TEST_F(CanvasTest, CanvasesDrawBySortingOrderThenHierarchy) {
  Canvas& first = MakeCanvas("First");
  Canvas& popup = MakeCanvas("Popup");
  Canvas& hud = MakeCanvas("Hud");
  popup.SetSortingOrder(5);
  Draw();
  std::vector<const SceneObject*> roots;
  for (const auto& e : ui->Layout().Elements())
    if (e.parent < 0) roots.push_back(e.object);
  EXPECT_EQ(roots, (std::vector<const SceneObject*>{&first.Object(), &hud.Object(), &popup.Object()}));

  // A canvas inside another is part of it, not a canvas of its own.
  SceneObject& nested = engine.CreateObject("Nested", &hud.GetTransform());
  nested.AddComponent<Canvas>();
  hud.Object().SetActive(false);
  Draw();
  roots.clear();
  for (const auto& e : ui->Layout().Elements())
    if (e.parent < 0) roots.push_back(e.object);
  EXPECT_EQ(roots, (std::vector<const SceneObject*>{&first.Object(), &popup.Object()}));
}

}  // namespace
}  // namespace shardshot::testing
