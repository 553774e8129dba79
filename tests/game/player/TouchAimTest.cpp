// The finger and the reticle: taps against drags, clamping to the canvas, and the markers that
// freeze the reticle.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "game/startup/EcsStartup.h"
#include "game/player/AimSystem.h"
#include "game/screens/EmitterUc.h"
#include "tests/game/fixture/LevelFixture.h"

using namespace shardshot;

namespace {

class TouchAim : public LevelFixture {
 protected:
  void SetUp() override { StartPlaying(); }
  // A fresh level where play has started: the shop's marker, which holds the reticle, is gone.
  void StartPlaying() {
    StartLevel();
    Filter<ShopEvent> shop(GetWorld());
    for (Entity e : shop) GetWorld().DelEntity(e);
    // One frame lets the systems notice that the shop's marker has gone before a test touches the
    // screen.
    Step();
  }
  // Relative to the canvas centre, so (0, 0) means the reticle has not moved from the middle.
  Vec2 Reticle() const { return engine->Find("Reticle")->GetComponent<RectTransform>()->AnchoredPosition(); }
  Vec2 CanvasPoint(Vec2 screen) const { return Startup().emitterUc->canvas->ScreenToLocal(screen); }
  // Runs the queued script out, plus a frame to settle.
  void Play() {
    while (!finger->Idle()) Step();
    Step();
  }
  TouchComponent ReticleTouch() const {
    Filter<TouchComponent, AimComponent> reticles(GetWorld());
    for (auto e : reticles) return e.Get<TouchComponent>();
    // Fails loudly, as a default touch would look like a finger that is up and let some checks
    // pass.
    throw std::logic_error("no reticle entity");
  }
};

TEST_F(TouchAim, TheReticleStartsAtTheCanvasCentre) { EXPECT_EQ(Reticle(), Vec2(0)); }

TEST_F(TouchAim, ATouchThatMovesLessThanTenPixelsIsATapAndPutsTheReticleThere) {
  // Each axis is checked on its own. Moving 9 pixels on both covers about 12.7 in a straight line
  // and is still a tap, while 10 on a single axis is already a drag.
  const struct {
    const char* name;
    Vec2 from, to;
    bool tap;
  } cases[] = {
      {"9 pixels on both axes", {100, 100}, {109, 91}, true},
      {"exactly 10 pixels across", {300, 600}, {310, 600}, false},
      {"exactly 10 pixels down", {300, 600}, {300, 610}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reticle is not reset between cases, so a drag starts from wherever the case before left
    // it.
    Vec2 before = Reticle();
    finger->Press(c.from);
    finger->Wait();
    finger->Move(c.to);
    finger->Wait();
    finger->Release(c.to);
    Play();
    EXPECT_EQ(AimSystem::IsTap(c.from, c.to), c.tap);
    if (c.tap) {
      EXPECT_NEAR(glm::distance(Reticle(), CanvasPoint(c.to)), 0, 1e-3);
    } else {
      // The displacement is taken in canvas units, since the reticle moves in those and the touch
      // is given in screen pixels.
      Vec2 moved = CanvasPoint(c.to) - CanvasPoint(c.from);
      EXPECT_NEAR(glm::distance(Reticle(), before + moved), 0, 1e-3) << "a drag moves by the displacement";
    }
  }
}

TEST_F(TouchAim, ADragIsClampedToHalfTheCanvasAndComesStraightBack) {
  Vec2 half = Startup().emitterUc->canvas->Rect().size * 0.5f;
  finger->Press({360, 640});
  finger->Wait();
  // A move of 5000 pixels, far beyond any edge, with the finger kept down for the second half of
  // the test.
  finger->Move({5360, 640});
  finger->Wait();
  Play();
  // The limit is rounded down to a whole unit, hence the floor.
  EXPECT_FLOAT_EQ(Reticle().x, std::floor(half.x)) << "pinned at the right edge";
  // Now 60 pixels left of the press point. Had the overshoot been added up, the reticle would
  // still be pinned at the right edge.
  finger->Move({300, 640});
  finger->Wait();
  Play();
  EXPECT_NEAR(Reticle().x, CanvasPoint({300, 640}).x - CanvasPoint({360, 640}).x, 1e-3)
      << "recomputed from the press point, not accumulated";
  finger->Release();
  Play();
}

TEST_F(TouchAim, WhilePlayIsStoppedTheReticleStaysAndFollowsTheNextTouchAfterwards) {
  const struct {
    const char* name;
    Entity (*add)(World&);
  } cases[] = {
      {"the shop", [](World& w) { return w.NewEntityWith(ShopEvent{}); }},
      {"the level lost", [](World& w) { return w.NewEntityWith(LoseEvent{}); }},
      {"a hostage shot", [](World& w) { return w.NewEntityWith(HostageKillEvent{}); }},
      {"the level won", [](World& w) { return w.NewEntityWith(WinEvent{}); }},
      {"the golden offer", [](World& w) { return w.NewEntityWith(BonusEvent{}); }},
      {"the finale", [](World& w) { return w.NewEntityWith(EndGameEvent{}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new level for each case puts the reticle back at the centre and clears the shop's marker,
    // so the case's own marker is the only one in force.
    StartPlaying();
    Entity marker = c.add(GetWorld());
    finger->Drag({360, 640}, {560, 840}, 5);
    Play();
    // Compared exactly, because a held reticle must not move at all.
    EXPECT_EQ(Reticle(), Vec2(0));
    GetWorld().DelEntity(marker);
    // Moves 100 pixels to the right. The result is measured from the centre, so any trace of the
    // drag made under the marker would show up here.
    finger->Press({360, 640});
    finger->Wait();
    finger->Move({460, 640});
    finger->Wait();
    finger->Release();
    Play();
    EXPECT_NEAR(Reticle().x, CanvasPoint({460, 640}).x - CanvasPoint({360, 640}).x, 1e-3);
  }
}

TEST_F(TouchAim, APressAndAReleaseInOneFrameRecordATouchButLeaveTheFingerUp) {
  // No wait lies between press and release, so both fall into the single step below. HasTouch
  // keeps the touch from being lost, while Touched already says that the finger is up.
  finger->Press({200, 300});
  finger->Release({200, 300});
  Step();
  TouchComponent t = ReticleTouch();
  EXPECT_TRUE(t.HasTouch);
  EXPECT_FALSE(t.Touched);
  EXPECT_EQ(t.StartPosition, Vec2(200, 300));
  EXPECT_EQ(t.TouchPosition, Vec2(200, 300));
}

TEST_F(TouchAim, APressOnAnotherUiElementStartsNoTouch) {
  // The test HUD has a button in the bottom-left corner.
  finger->Press({20, 1260});
  // Screen y grows downwards, which is why a large y lands in the bottom corner.
  finger->Wait();
  finger->Release();
  Play();
  EXPECT_FALSE(ReticleTouch().HasTouch);
}

}  // namespace
