// The pre-game gun carousel on a small screen of its own: five guns (the default, one owned, one
// to borrow, two locked), the shipped tile, and a hub whose spawn requests are counted. The row
// is dragged through its DragArea's events as the pointer routing raises them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/ui/DragArea.h"
#include "game/level/ShootData.h"
#include "game/screens/EmitterUc.h"
#include "game/screens/GunBlockUc.h"
#include "game/screens/GunContentUc.h"
#include "game/services/PlayStats.h"
#include "tests/game/screens/ScreenRig.h"

using namespace shardshot;

namespace {

// Builds a complete carousel in the constructor but leaves it unstarted: its set-up happens in the
// first engine->Step(), so a test that changes prefs, data or level must do so before stepping.
// From there a test moves the row, either by raising drag events or by writing its anchored
// position, steps the engine, and reads the result back from the tiles, the four interfaces,
// prefs, the shared gun records and the spawn counter. Throughout, gun i is centred when the row's
// x is (2 - i) tile widths, so gun 0 sits at +2 and gun 4 at -2.
class GunCarousel : public ScreenRig {
 protected:
  GunCarousel() {
    // With 0 here the shop stays hidden and the gun is spawned at once, as the BeforeTheFirstWin
    // case shows, so the tests that need tiles rely on this 1.
    prefs.SetInt("HideShop", 1);
    prefs.SetFloat("GunPopup", 1.0f);  // gun 1 is owned
    for (int i = 0; i < 5; ++i) {
      ShootData::GunStruct gun;
      gun.gunName = "Gun" + std::to_string(i);
      gun.gunSprite = "ui/guns/Gun" + std::to_string(i) + ".png";
      data.guns.push_back(gun);
    }
    data.guns[2].rewardedGun = true;
    data.guns[3].needLevel = 12;
    // A zero level still means locked, but leaves the label empty instead of naming a level.
    data.guns[4].needLevel = 0;

    SceneObject& hubObject = Node("Hub", *canvas);
    hub = &hubObject.AddComponent<EmitterUc>();
    // Counts requests only; a test can therefore tell a single spawn from a repeated one.
    hub->spawnGun.AddListener([this] { ++spawns; });
    SceneObject& shop = Node("Guns", *canvas);
    SceneObject& strip = Node("Strip", shop);
    drag = &strip.AddComponent<DragArea>();
    SceneObject& row = Node("Row", strip);
    carousel = &row.AddComponent<GunContentUc>();
    carousel->emitterUc = MakeRef(hub);
    carousel->shop = shop.GetRef();
    // The carousel works on this very object: the tests edit its guns before the first step and
    // read hasGun back from it afterwards.
    carousel->shootData = &data;
    carousel->buttonTemplate = {"ui/GunBlock"};
    carousel->upgradeInterface = Node("Upgrades", shop).GetRef();
    carousel->selectGunInterface = Node("Select", shop).GetRef();
    carousel->tryGunInterface = Node("Try", shop).GetRef();
    carousel->needLevelGunInterface = Node("NeedLevel", shop).GetRef();
    carousel->selectGunButton = MakeRef(&PanelButton("SelectButton", *carousel->selectGunInterface));
    carousel->tryGunButton = MakeRef(&PanelButton("TryButton", *carousel->tryGunInterface));
    carousel->needLevelText = MakeRef(&Label("Label", *carousel->needLevelGunInterface));
    carousel->dragArea = MakeRef(drag);
  }

  float RowX() const { return row()->AnchoredPosition().x; }
  RectTransform* row() const { return carousel->Object().GetComponent<RectTransform>(); }
  int Width() const { return carousel->TemplateWidth(); }
  // A finger drags the row by `tiles` tile widths (negative: to the left) and lets go.
  void DragBy(float tiles) {
    // Begin, drag and end must come in this order. The distance is split into four equal deltas
    // with a frame after each, so -1.3 tiles arrives as four moves of -0.325 tile widths.
    drag->onBeginDrag.Invoke({});
    for (int i = 0; i < 4; ++i) {
      drag->onDrag.Invoke({Vec2(0), Vec2(0), Vec2(tiles * Width() / 4, 0)});
      engine->Step();
    }
    drag->onEndDrag.Invoke({});
  }
  // Lets the row settle on its snap position.
  void Settle() { RunSeconds(2.0f); }

  ShootData data;
  EmitterUc* hub = nullptr;
  DragArea* drag = nullptr;
  GunContentUc* carousel = nullptr;
  int spawns = 0;
};

TEST_F(GunCarousel, StartsWithTheFirstGunCentredAndSnapsToTheNearestTileInsideTheRow) {
  engine->Step();
  ASSERT_GT(Width(), 0);
  EXPECT_EQ(RowX(), 2.0f * Width()) << "five guns start at x = 2 tile widths";
  ASSERT_EQ(carousel->Tiles().size(), 5u);
  EXPECT_EQ(spawns, 0) << "the shop waits for the player's choice";

  // The cases run in order on one row. From x = 2 widths, -1.3 leaves 0.7, which snaps to 1 (gun
  // 1); +0.4 gives 1.4, back to 1; -0.45 gives 0.55, still nearest to 1. Then -9 and +12 overshoot
  // the ends and must come to rest at -2 (gun 4) and +2 (gun 0). Reordering them changes the
  // expected tiles.
  const struct {
    const char* name;
    float dragTiles;  // from where the last case left the row
    int centred;
  } cases[] = {
      {"one tile left", -1.3f, 1},
      {"a little right, back to the same tile", 0.4f, 1},
      {"half-way is not far enough", -0.45f, 1},
      {"past the last tile", -9.0f, 4},
      {"past the first tile", 12.0f, 0},
  };
  Settle();
  EXPECT_EQ(carousel->NeedIndex(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DragBy(c.dragTiles);
    Settle();
    EXPECT_EQ(carousel->NeedIndex(), c.centred);
    EXPECT_NEAR(RowX(), static_cast<float>((2 - c.centred) * Width()), 1.0f) << "the row rests on a whole tile";
    // Exactly one tile may be enlarged, so the neighbours are checked as well as the centred one.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(carousel->Tiles()[static_cast<size_t>(i)]->IsBig(), i == c.centred) << i;
  }
}

TEST_F(GunCarousel, TheCentredTileDecidesWhatTheShopOffers) {
  const struct {
    int gun;
    bool upgrades, select, tryIt, needLevel;
    const char* text;
    bool locked;
  } cases[] = {
      {0, true, false, false, false, "", false},                 // the default gun: its upgrades
      {1, false, true, false, false, "", false},                 // owned: select
      {2, false, false, true, true, "", true},                   // borrowable: try for an advertisement
      {3, false, false, false, true, "UNLOCK ON 12 LEVEL", true},  // locked, with its level
      {4, false, false, false, true, "", true},                  // locked, no level to show
  };
  engine->Step();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gun);
    // Placed exactly on a whole tile, the row has nothing to settle, so one frame is enough for
    // the interfaces to follow.
    row()->SetAnchoredPosition(Vec2(static_cast<float>((2 - c.gun) * Width()), 0));
    engine->Step();
    ASSERT_EQ(carousel->NeedIndex(), c.gun);
    EXPECT_EQ(carousel->upgradeInterface->ActiveSelf(), c.upgrades);
    EXPECT_EQ(carousel->selectGunInterface->ActiveSelf(), c.select);
    EXPECT_EQ(carousel->tryGunInterface->ActiveSelf(), c.tryIt);
    EXPECT_EQ(carousel->needLevelGunInterface->ActiveSelf(), c.needLevel);
    EXPECT_EQ(carousel->needLevelText->GetText(), c.text);
    EXPECT_EQ(carousel->Tiles()[static_cast<size_t>(c.gun)]->gunLock->Enabled(), c.locked);
    // hasGun ends up true for guns 0 and 1 and false for the other three; the borrowable gun
    // counts as not owned.
    EXPECT_EQ(data.guns[static_cast<size_t>(c.gun)].hasGun, !c.locked) << "the shared records say the same";
  }
}

TEST_F(GunCarousel, AHiddenGunsTileShowsNoPicture) {
  // Set before the first step, so the tile is built from a record that is already hidden.
  data.guns[3].hideGun = true;
  engine->Step();
  for (Image* image : carousel->Tiles()[3]->Object().GetComponentsInChildren<Image>(true)) EXPECT_FALSE(image->Enabled());
  // The next tile acts as the control: without it, the test would also pass if no tile showed a
  // picture.
  EXPECT_TRUE(carousel->Tiles()[2]->gunImage->Enabled());
}

struct ChoiceCase {
  const char* name;
  int gun;
  bool viaTry;
  // Empty for a plain selection, so it may be dereferenced only when viaTry is true.
  std::optional<bool> adWatched;  // for a try: watched to the end, or closed early
  int lent;                       // "RewardedGun" afterwards
};

class GunCarouselChoice : public GunCarousel, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(GunCarouselChoice, LendsTheChosenGunAndSpawnsItOnce) {
  const ChoiceCase& c = GetParam();
  // A copy taken up front; the counters are compared as differences, so counts left by earlier
  // tests don't matter.
  const PlayStats before = PlayStats::Current();
  engine->Step();
  row()->SetAnchoredPosition(Vec2(static_cast<float>((2 - c.gun) * Width()), 0));
  engine->Step();
  if (c.viaTry) {
    carousel->tryGunButton->Click();
    EXPECT_EQ(ads->rewardedShown, 1);
    EXPECT_EQ(spawns, 0) << "the level waits for the advertisement";
    if (*c.adWatched)
      ads->FinishRewarded();
    else
      ads->CloseRewarded();
  } else {
    carousel->selectGunButton->Click();
  }
  // Closing the advertisement early still spawns once, but lends nothing and isn't counted as a
  // try.
  EXPECT_EQ(spawns, 1);
  EXPECT_EQ(prefs.GetInt("RewardedGun"), c.lent);
  EXPECT_FALSE(carousel->shop->ActiveSelf());
  EXPECT_EQ(PlayStats::Current().gunsSelected - before.gunsSelected, c.viaTry ? 0 : 1);
  // && binds tighter than ?: and stops at a false viaTry, so the empty optional of SelectOwned is
  // never read.
  EXPECT_EQ(PlayStats::Current().gunsTried - before.gunsTried, c.viaTry && *c.adWatched ? 1 : 0);
}

// The names become part of the test names, where GoogleTest accepts no spaces, unlike the free
// text given to SCOPED_TRACE above.
INSTANTIATE_TEST_SUITE_P(Choices, GunCarouselChoice,
                         ::testing::Values(ChoiceCase{"SelectOwned", 1, false, std::nullopt, 1},
                                           ChoiceCase{"TryWatched", 2, true, true, 2},
                                           ChoiceCase{"TryClosedEarly", 2, true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NoChoiceCase {
  const char* name;
  int hideShop, lent;
  bool rewardedLevel;
};

class GunCarouselNoChoice : public GunCarousel, public ::testing::WithParamInterface<NoChoiceCase> {};

TEST_P(GunCarouselNoChoice, StaysHiddenAndSpawnsTheGunAtOnce) {
  const NoChoiceCase& c = GetParam();
  // These overrides replace the constructor's values and must precede the first step, when the
  // carousel decides whether to open.
  prefs.SetInt("HideShop", c.hideShop);
  prefs.SetInt("RewardedGun", c.lent);
  level->_rewarded = c.rewardedLevel;
  engine->Step();
  EXPECT_FALSE(carousel->shop->ActiveSelf());
  EXPECT_TRUE(carousel->Tiles().empty());
  // The extra frame gives a repeated request the chance to show up as a count of 2.
  engine->Step();
  EXPECT_EQ(spawns, 1) << "the gun is spawned with no choice, once";
  EXPECT_EQ(prefs.GetInt("RewardedGun"), c.lent) << "a lent gun stays lent for the spawn";
}

// Each case departs from the shop-opening state (HideShop 1, nothing lent, ordinary level) in one
// value only, so each reason is proved to be enough by itself.
INSTANTIATE_TEST_SUITE_P(Levels, GunCarouselNoChoice,
                         ::testing::Values(NoChoiceCase{"BeforeTheFirstWin", 0, 0, false},
                                           NoChoiceCase{"AGunAlreadyLent", 1, 3, false},
                                           NoChoiceCase{"ABonusLevel", 1, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
