/*
 * Drives the UI with simulated pointer presses, moves and releases, and checks which button, relay
 * or drag area answers. The base fixture wires its listeners to append short strings to one shared
 * log, so a single comparison proves who heard an event, who did not, and in what order. The
 * landing cases reuse that scene with one change each and tap the same point, while the drag tests
 * add a strip holding a tile button. Positions are screen pixels with y growing downwards, whereas
 * element positions are canvas units with y growing upwards. The release reported by the module is
 * expected as the last entry, after any click or relay event.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerDownRelay.h"

namespace shardshot::testing {
namespace {

// A HUD-like canvas at 1080x1920 (one pixel per unit): a full-screen touch zone under a 300x150
// button at the centre. `log` records who heard what, in order.
class PointerRoutingTest : public UiFixture {
 public:
  // The base fixture is fully built before this body runs, so `ui` and the canvas can be used
  // here. The zone is created before the button, which leaves the button as the later sibling,
  // drawn on top.
  PointerRoutingTest() : canvas(MakeCanvas("Hud")) {
    zone = &MakeStretched("TouchZone", canvas).Object().AddComponent<PointerDownRelay>();
    zone->SetTouchZone(true);
    Listen(*zone, "zone");
    button = &MakeButton("Button", canvas, {0, 0}, {300, 150});
    // This listener belongs to the module, not to an element, so it hears releases that no element
    // took. That is why "released" appears even in tests where nothing else is logged.
    ui->pointerReleased.AddListener([this](Vec2 p) { log.push_back("released " + Where(p)); });
  }

  Button& MakeButton(const std::string& name, Component& parent, Vec2 position, Vec2 size) {
    // Position and size are in canvas units from the parent's centre. The fixture's own button, at
    // {0, 0} and 300x150, therefore covers x 390 to 690 and y 885 to 1035 in pixels.
    SceneObject& o = MakeBox(name, parent, position, size).Object();
    o.AddComponent<Image>();
    Button& b = o.AddComponent<Button>();
    // The name is captured by value because the listener outlives the argument, which is often a
    // temporary made from a literal.
    b.onClick.AddListener([this, name] { log.push_back(name + " click"); });
    return b;
  }
  void Listen(PointerDownRelay& relay, const std::string& name) {
    relay.onPointerDown.AddListener([this, name](Vec2 p) { log.push_back(name + " down " + Where(p)); });
    relay.onPointerUp.AddListener([this, name](Vec2 p) { log.push_back(name + " up " + Where(p)); });
  }
  // Fractions are cut off, so tests that compare log strings should use whole-pixel positions.
  static std::string Where(Vec2 p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }

  Canvas& canvas;
  PointerDownRelay* zone = nullptr;
  Button* button = nullptr;
  std::vector<std::string> log;
};

// The first point is the centre of the 1080x1920 screen, and so of the button. The second lies
// left of the button's 390 edge and below its 1035 edge, over the touch zone alone.
const Vec2 kOnButton{540, 960};
const Vec2 kOffButton{100, 1500};

TEST_F(PointerRoutingTest, APressOnAButtonIsTheButtonsAlone) {
  Press(kOnButton);
  EXPECT_TRUE(button->IsPressed());
  EXPECT_EQ(ui->Router().PressedButton(), button);
  // gtest evaluates the streamed text only when the expectation fails, so `front()` is not called
  // on an empty log.
  EXPECT_TRUE(log.empty()) << "the touch zone heard " << log.front();
  // The pointer drifts to 560,970, still within the button's 390 to 690 by 885 to 1035, so the
  // release counts as a click.
  MoveTo(kOnButton + Vec2(20, 10));
  Release(kOnButton + Vec2(20, 10));
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(log, (std::vector<std::string>{"Button click", "released 560,970"}));
}

TEST_F(PointerRoutingTest, AReleaseAwayFromTheButtonIsSeenButDoesNotClick) {
  Press(kOnButton);
  MoveTo(kOffButton);
  Release(kOffButton);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(log, (std::vector<std::string>{"released 100,1500"}));
}

TEST_F(PointerRoutingTest, APressElsewhereGoesToTheTouchZoneAndItsReleaseAnywhere) {
  Press(kOffButton);
  MoveTo(kOnButton);  // ending over a button neither presses nor clicks it
  Release(kOnButton);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(log, (std::vector<std::string>{"zone down 100,1500", "zone up 540,960", "released 540,960"}));
}

TEST_F(PointerRoutingTest, PressesOnTheScreensEdgesReachTheZone) {
  // These are corners, including the far ones where x is 1080 and y is 1920. A hit test that left
  // out the maximum edge would lose the presses there.
  for (Vec2 edge : {Vec2(0, 0), Vec2(1080, 1920), Vec2(1080, 0)}) {
    log.clear();
    Tap(edge);
    EXPECT_EQ(log.front(), "zone down " + Where(edge));
  }
}

TEST_F(PointerRoutingTest, ATapWithinOneFrameClicks) {
  Tap(kOnButton);
  EXPECT_EQ(log, (std::vector<std::string>{"Button click", "released 540,960"}));
  // One more frame without input would expose a press or release that was kept and handled twice.
  Idle();
  EXPECT_EQ(log.size(), 2u) << "a tap clicks once";
}

// The one hook for the feel of every button: heard once per press that lands on an interactable
// button, before the button's own click; never for the touch zone, a switched-off button, a drag
// that ends elsewhere, or the release.
TEST_F(PointerRoutingTest, EveryPressOnAButtonIsHeardOnceBeforeItsClick) {
  // Added here and not in the fixture, because an extra "pressed" entry would break the exact logs
  // the other tests compare.
  ui->buttonPressed.AddListener([this](Button& b) { log.push_back(b.Object().Name() + " pressed"); });
  Tap(kOnButton);
  EXPECT_EQ(log, (std::vector<std::string>{"Button pressed", "Button click", "released 540,960"}));
  log.clear();
  Press(kOnButton);
  MoveTo(kOffButton);
  Release(kOffButton);
  EXPECT_EQ(log, (std::vector<std::string>{"Button pressed", "released 100,1500"})) << "pressed, though it never clicked";
  log.clear();
  Tap(kOffButton);
  EXPECT_EQ(log, (std::vector<std::string>{"zone down 100,1500", "zone up 100,1500", "released 100,1500"}));
  log.clear();
  button->SetInteractable(false);
  Tap(kOnButton);
  EXPECT_EQ(log, (std::vector<std::string>{"released 540,960"}));
}

TEST_F(PointerRoutingTest, ReplacedListenersAloneHearTheClick) {
  int replaced = 0;
  // This also removes the fixture's own logging listener, so the log should hold nothing but the
  // release.
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([&] { ++replaced; });
  Tap(kOnButton);
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"released 540,960"}));
}

TEST_F(PointerRoutingTest, ANonInteractableButtonIgnoresPressesButShieldsTheZone) {
  button->SetInteractable(false);
  Press(kOnButton);
  EXPECT_FALSE(button->IsPressed());
  Release(kOnButton);
  EXPECT_EQ(log, (std::vector<std::string>{"released 540,960"}));
  // The disabled look is a tint on the target graphic, separate from the image's own colour.
  // Turning the button on again must bring the tint back to white, checked below.
  EXPECT_EQ(button->TargetGraphic()->Tint(), button->DisabledColor());

  button->SetInteractable(true);
  EXPECT_EQ(button->TargetGraphic()->Tint(), Color(1));
  Tap(kOnButton);
  EXPECT_EQ(log.back(), "released 540,960");
  EXPECT_EQ(log[log.size() - 2], "Button click");
}

TEST_F(PointerRoutingTest, TurningAButtonOffWhileHeldLetsThePressGoWithoutAClick) {
  Press(kOnButton);
  // Interactability changes between press and release, so checking it only at press time would
  // still let the click through.
  button->SetInteractable(false);
  Release(kOnButton);
  EXPECT_EQ(log, (std::vector<std::string>{"released 540,960"}));
}

// Where a tap at the centre lands, for scenes that differ from the fixture's in one respect.
struct LandingCase {
  const char* name;
  // The table is built before any fixture exists, so a case cannot hold objects. It holds a
  // function that receives the running test and changes its scene, which is why the fixture's
  // members are public.
  std::function<void(PointerRoutingTest&)> arrange;
  std::vector<std::string> heard;  // before the release the module reports
};

// gtest finds this overload by argument lookup and prints the case's name for a parameter, where
// it would otherwise dump the raw bytes of the struct.
void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }

// Each case gets a newly constructed fixture, so an arrangement may disable, move or reparent
// elements without undoing it.
class LandingTest : public PointerRoutingTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(LandingTest, ThePressLandsOnTheTopmostRunningElement) {
  GetParam().arrange(*this);
  Tap(kOnButton);
  // The table lists only what elements hear. The module's release is appended here because it
  // comes last in every case, even where no element takes the press.
  std::vector<std::string> expected = GetParam().heard;
  expected.push_back("released 540,960");
  EXPECT_EQ(log, expected);
}

// All cases tap 540,960. "Over" is shifted 50 units and spans x 440 to 740, so it covers the tap;
// the 40-unit child shifted by 120 spans x 640 to 680, so the tap misses it. Scaling the button to
// a tenth leaves 30x15 around the centre, still under the tap, while moving it up 400 units puts
// it at y 485 to 635, clear of it.
const LandingCase kLandingCases[] = {
    {"a later sibling draws over and takes the press",
     [](PointerRoutingTest& t) { t.MakeButton("Over", t.canvas, {50, 0}, {300, 150}); }, {"Over click"}},
    {"a child draws over its parent",
     [](PointerRoutingTest& t) { t.MakeButton("Child", *t.button, {0, 0}, {100, 100}); }, {"Child click"}},
    {"a press beside the child still reaches the parent",
     [](PointerRoutingTest& t) { t.MakeButton("Child", *t.button, {120, 0}, {40, 40}); }, {"Button click"}},
    {"an inactive button is not there", [](PointerRoutingTest& t) { t.button->Object().SetActive(false); },
     {"zone down 540,960", "zone up 540,960"}},
    {"an inactive parent hides its button",
     [](PointerRoutingTest& t) {
       RectTransform& screen = t.MakeStretched("Screen", t.canvas);
       t.button->GetTransform().SetParent(&screen.GetTransform(), false);
       // Only the parent is switched off; the button's own active flag stays set. The press must
       // therefore depend on the whole chain of parents.
       screen.Object().SetActive(false);
     },
     {"zone down 540,960", "zone up 540,960"}},
    {"a disabled button component lets the press through",
     [](PointerRoutingTest& t) { t.button->SetEnabled(false); }, {"zone down 540,960", "zone up 540,960"}},
    {"a blocking backdrop over the button takes the press",
     [](PointerRoutingTest& t) {
       // The expected list is empty: a blocking image swallows the press, so it does not fall
       // through to the zone either.
       t.MakeStretched("Backdrop", t.canvas).Object().AddComponent<Image>().SetBlocksPointer(true);
     },
     {}},
    {"a backdrop that does not block lets the press through",
     [](PointerRoutingTest& t) { t.MakeStretched("Dim", t.canvas).Object().AddComponent<Image>(); },
     {"Button click"}},
    {"a touch zone drawn over the button does not take its press",
     [](PointerRoutingTest& t) {
       // The mark moves from the bottom relay to one drawn above the button. The button still
       // wins, so a marked zone gets what other targets leave, whatever its place in the drawing
       // order.
       t.zone->SetTouchZone(false);
       auto& top = t.MakeStretched("TopZone", t.canvas).Object().AddComponent<PointerDownRelay>();
       top.SetTouchZone(true);
       t.Listen(top, "top zone");
     },
     {"Button click"}},
    {"without a marked zone the lowest full-screen relay takes presses on nothing",
     [](PointerRoutingTest& t) {
       // The mark is gone but the relay stays enabled and full-screen, which is enough for it to
       // serve as the fallback.
       t.zone->SetTouchZone(false);
       t.button->Object().SetActive(false);
     },
     {"zone down 540,960", "zone up 540,960"}},
    {"a full-screen relay over the zone is an ordinary target",
     [](PointerRoutingTest& t) {
       t.button->Object().SetActive(false);
       // Without the mark, this relay competes by drawing order like a button would, and the
       // marked zone beneath it hears nothing.
       auto& over = t.MakeStretched("Over", t.canvas).Object().AddComponent<PointerDownRelay>();
       t.Listen(over, "over");
     },
     {"over down 540,960", "over up 540,960"}},
    {"a relay on a small element is an ordinary target",
     [](PointerRoutingTest& t) {
       auto& relay = t.MakeBox("Relay", t.canvas, {0, 0}, {50, 50}).Object().AddComponent<PointerDownRelay>();
       t.Listen(relay, "relay");
     },
     {"relay down 540,960", "relay up 540,960"}},
    {"a disabled touch zone hears nothing",
     [](PointerRoutingTest& t) {
       t.button->Object().SetActive(false);
       t.zone->SetEnabled(false);
     },
     {}},
    {"a canvas made later draws over and sees the press first",
     [](PointerRoutingTest& t) { t.MakeButton("Popup", t.MakeCanvas("Popup"), {0, 0}, {200, 200}); },
     {"Popup click"}},
    {"a higher sorting order beats creation order",
     [](PointerRoutingTest& t) {
       // The popup canvas is created later and would win at equal order, as the case before shows.
       // With 2 against 1 the older canvas comes first.
       t.canvas.SetSortingOrder(2);
       Canvas& popup = t.MakeCanvas("Popup");
       popup.SetSortingOrder(1);
       t.MakeButton("Popup", popup, {0, 0}, {200, 200});
     },
     {"Button click"}},
    {"a button scaled down is hit where it is drawn",
     [](PointerRoutingTest& t) { t.button->GetTransform().SetLocalScale({0.1f, 0.1f, 1}); },
     {"Button click"}},
    {"a button moved away is not hit where it was",
     [](PointerRoutingTest& t) { t.button->GetComponent<RectTransform>()->SetAnchoredPosition({0, 400}); },
     {"zone down 540,960", "zone up 540,960"}},
};

INSTANTIATE_TEST_SUITE_P(Scenes, LandingTest, ::testing::ValuesIn(kLandingCases));

TEST_F(PointerRoutingTest, ThePressedLookTintsAndShrinksUntilRelease) {
  auto* image = button->GetComponent<Image>();
  image->SetColor({0.2f, 0.6f, 1.0f, 1});
  button->SetPressedColor({0.5f, 0.5f, 0.5f, 1});
  button->SetPressedScale(0.9f);
  // Draws afresh on each call, so the same lambda shows the button before, during and after the
  // press.
  auto drawnButton = [&] {
    const OverlayList list = Draw();
    // The touch zone draws nothing; the button's image is the only geometry.
    EXPECT_EQ(list.batches.size(), 1u);
    return list.batches.at(0).vertices;
  };
  // 540 - 150 = 390 and 960 - 75 = 885 give the top left corner in pixels.
  EXPECT_EQ(BoundsOf(drawnButton()), (Rect2D{{390, 885}, {300, 150}}));

  Press(kOnButton);
  const auto held = drawnButton();
  // The tint multiplies the image's colour channel by channel: 0.2, 0.6 and 1.0 times 0.5 give
  // 0.1, 0.3 and 0.5.
  EXPECT_EQ(held[0].color, Color(0.1f, 0.3f, 0.5f, 1));
  const Rect2D shrunk = BoundsOf(held);
  // 300 x 0.9 = 270, so the drawn shape spans x 405 to 675. The release at x 395 is outside it but
  // inside the unscaled 390 to 690.
  EXPECT_NEAR(shrunk.size.x, 270, 0.01f);
  EXPECT_NEAR(shrunk.Center().x, 540, 0.01f) << "it shrinks about its pivot";
  // The shrink is a look: a release near the edge, outside the drawn shape, still clicks.
  Release({395, 960});
  EXPECT_EQ(log.front(), "Button click");
  const auto after = drawnButton();
  EXPECT_EQ(after[0].color, Color(0.2f, 0.6f, 1.0f, 1));
  EXPECT_EQ(BoundsOf(after).size, Vec2(300, 150));
}

TEST_F(PointerRoutingTest, AMissedReleaseEndsThePressWithoutAClick) {
  Press(kOnButton);
  Frame({kOnButton, false, false, false});  // the pointer is up, but no release was reported
  EXPECT_FALSE(button->IsPressed());
  // Not even "released" is logged, because the press is dropped and not completed.
  EXPECT_TRUE(log.empty());
}

TEST_F(PointerRoutingTest, ASceneUnloadForgetsTheHeldButton) {
  Press(kOnButton);
  ui->BeforeSceneUnload(engine);
  EXPECT_FALSE(button->IsPressed());
  // The release after the unload is still reported by the module, but the button it began on has
  // been let go and must not click.
  Release(kOnButton);
  EXPECT_EQ(log, (std::vector<std::string>{"released 540,960"}));
}

// A carousel: a drag area holding a row of tile buttons.
class DragTest : public PointerRoutingTest {
 protected:
  DragTest() {
    // Centred 600 units below the middle, the strip covers x 40 to 1040 and y 1410 to 1710 in
    // pixels.
    RectTransform& strip = MakeBox("Carousel", canvas, {0, -600}, {1000, 300});
    carousel = &strip.Object().AddComponent<DragArea>();
    tile = &MakeButton("Tile", strip, {0, 0}, {250, 250});
    carousel->onBeginDrag.AddListener([this](DragInfo d) { log.push_back("begin " + Where(d.position)); });
    carousel->onDrag.AddListener([this](DragInfo d) {
      log.push_back("drag " + Where(d.delta));
      // Both sums are kept because `delta` is in screen pixels and `canvasDelta` in canvas units,
      // which differ in the sign of y and in scale.
      moved += d.delta;
      movedOnCanvas += d.canvasDelta;
    });
    carousel->onEndDrag.AddListener([this](DragInfo d) { log.push_back("end " + Where(d.position)); });
  }
  DragArea* carousel = nullptr;
  Button* tile = nullptr;
  Vec2 moved{0}, movedOnCanvas{0};
};

// The tile's centre: 600 units down from 960 gives y 1560.
const Vec2 kOnTile{540, 1560};

TEST_F(DragTest, ADragBeginsPastTheThresholdAndItsDeltasAddUpToTheMovement) {
  Press(kOnTile);
  MoveTo(kOnTile + Vec2(-6, 0));  // under the 10-pixel threshold: still a press on the tile
  EXPECT_TRUE(tile->IsPressed());
  EXPECT_FALSE(carousel->IsDragging());
  // The first drag event carries the whole way from the press, -30,4, including the 6 pixels moved
  // before the threshold. The later ones are -100,0 and 30,20, so the sum is exactly -100,24.
  MoveTo(kOnTile + Vec2(-30, 4));
  EXPECT_TRUE(carousel->IsDragging());
  EXPECT_FALSE(tile->IsPressed()) << "a drag lets go of the tile";
  Idle();  // no movement, no drag event
  MoveTo(kOnTile + Vec2(-130, 4));
  MoveTo(kOnTile + Vec2(-100, 24));
  Release(kOnTile + Vec2(-100, 24));
  EXPECT_FALSE(carousel->IsDragging());
  EXPECT_EQ(log, (std::vector<std::string>{"begin 510,1564", "drag -30,4", "drag -100,0", "drag 30,20",
                                           "end 440,1584", "released 440,1584"}))
      << "no click: the drag took the press";
  EXPECT_EQ(moved, Vec2(-100, 24));
  EXPECT_EQ(movedOnCanvas, Vec2(-100, -24)) << "canvas y points up";
}

TEST_F(DragTest, APressThatHardlyMovesIsAClick) {
  Press(kOnTile);
  // The pointer moves about 4.2 pixels, under the threshold, so the tile keeps the press.
  MoveTo(kOnTile + Vec2(3, -3));
  Release(kOnTile + Vec2(3, -3));
  EXPECT_EQ(log, (std::vector<std::string>{"Tile click", "released 543,1557"}));
}

TEST_F(DragTest, CanvasDeltasFollowTheCanvasScale) {
  SetScreen(720, 1280);  // two thirds of a pixel per unit
  const Vec2 onStrip{360, 1040};
  Press(onStrip);
  MoveTo(onStrip + Vec2(20, -40));
  Release(onStrip + Vec2(20, -40));
  // Pixel deltas stay as they are, while canvas deltas are divided by the scale: 20 / (2/3) = 30,
  // and -40 / (2/3) = -60, which turns to 60 because canvas y points up.
  EXPECT_EQ(moved, Vec2(20, -40));
  EXPECT_NEAR(movedOnCanvas.x, 30, 1e-3f);
  EXPECT_NEAR(movedOnCanvas.y, 60, 1e-3f);
}

TEST_F(DragTest, APressOutsideTheAreaDoesNotDragIt) {
  // The target is settled by where the press lands. At y 300 that is the zone, which keeps the
  // pointer although it later crosses the strip at y 1500.
  Press({100, 300});
  MoveTo({300, 1500});  // across the carousel
  Release({300, 1500});
  EXPECT_EQ(log, (std::vector<std::string>{"zone down 100,300", "zone up 300,1500", "released 300,1500"}));
}

}  // namespace
}  // namespace shardshot::testing
