// The chests screen: a chest costs a key and pays from the prize tables, three chests make a
// series, an advertisement buys another series at most twice, the third series pays the main
// award of 1000 once, and every way off the screen (too few keys, no advertisement, no thanks,
// a failed advertisement, the end of the third series) loads the next level and offers the
// level's key again.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/economy/MoneyManager.h"
#include "game/screens/ChestButtonUc.h"
#include "game/screens/ChestsScreenUc.h"
#include "game/services/PlayStats.h"
#include "tests/game/screens/ScreenRig.h"

using namespace shardshot;

namespace {

constexpr const char* kGold = "ui/chests/KeyGold.png";
constexpr const char* kGrey = "ui/chests/KeyGrey.png";
constexpr const char* kOpen = "ui/chests/ChestOpen.png";

// Nine chests under a screen with its offer, tip and three key slots, as the HUD lays them out.
class ChestsScreen : public ScreenRig {
 protected:
  ChestsScreen() {
    SceneObject& root = Node("Chests", *canvas);
    root.SetActive(false);
    screen = &root.AddComponent<ChestsScreenUc>();
    screen->goldKey = kGold;
    screen->greyKey = kGrey;
    for (int i = 0; i < 9; ++i) {
      Button& b = PanelButton(("Chest" + std::to_string(i)).c_str(), root);
      b.Object().GetComponent<Image>()->SetSprite("ui/chests/ChestClosed.png");
      ChestButtonUc& chest = b.Object().AddComponent<ChestButtonUc>();
      chest.unlockImage = kOpen;
      chest.closed = MakeRef(&Picture("Lock", b.Object()));
      chest.opened = MakeRef(&Picture("Plate", b.Object()));
      chest.moneyText = MakeRef(&Label("Money", chest.opened->Object()));
      chest.shine = MakeRef(&Picture("Shine", b.Object()));
      screen->buttons.push_back(MakeRef(&b));
      chests.push_back(&b);
    }
    SceneObject& offer = Node("Offer", root);
    offer.SetActive(false);
    offer.AddComponent<AnimController>().SetController("UiPanel");
    screen->buttonsAnimator = MakeRef(offer.GetComponent<AnimController>());
    screen->rewardedButton = MakeRef(&PanelButton("More", offer));
    screen->noThanks = MakeRef(&PanelButton("NoThanks", offer));
    SceneObject& tip = Node("Tip", root);
    tip.AddComponent<AnimController>().SetController("UiButton");
    screen->tipAnimator = MakeRef(tip.GetComponent<AnimController>());
    for (int i = 0; i < 3; ++i) {
      Image& slot = Picture(("Slot" + std::to_string(i)).c_str(), root);
      slot.SetSprite(kGold);
      screen->keys.push_back(MakeRef(&slot));
    }
    prefs.SetInt("Money", 0);
    prefs.SetInt("KeyReceived", 1);  // this level's key was shot
  }

  void Show(int keys) {
    prefs.SetInt("Key", keys);
    screen->Object().SetActive(true);
  }
  // Presses chest `i` as a finger does: nothing happens when it is not interactable. Returns
  // the money it paid.
  int Open(int i) {
    const int before = MoneyManager::GetMoney();
    chests[static_cast<size_t>(i)]->Click();
    engine->Step();
    return MoneyManager::GetMoney() - before;
  }
  // The key slots, G for gold and g for grey.
  std::string Slots() const {
    std::string s;
    for (const auto& slot : screen->keys) s += slot->SpriteName() == kGold ? 'G' : slot->SpriteName() == kGrey ? 'g' : '?';
    return s;
  }
  // Seconds of game time until the next level loads (-1 if it does not within 10): a load asked
  // for in a frame happens at its end and takes the whole screen down.
  float SecondsUntilReload() {
    const float from = engine->GetTime().time;
    Ref<ChestsScreenUc> alive = MakeRef(screen);
    for (int i = 0; i < 600 && alive && !ReloadRequested(); ++i) engine->Step();
    screen = nullptr;
    return !alive || ReloadRequested() ? engine->GetTime().time - from : -1;
  }
  bool OfferShown() const { return screen->buttonsAnimator->Object().ActiveSelf(); }
  bool TipShown() const { return screen->tipAnimator->Object().ActiveSelf(); }
  int Keys() const { return prefs.GetInt("Key"); }
  // Buys the next series: the offer is up, its advertisement is watched to the end.
  void BuySeries() {
    ASSERT_TRUE(OfferShown());
    screen->rewardedButton->Click();
    ads->FinishRewarded();
    RunSeconds(0.3f);
  }

  ChestsScreenUc* screen = nullptr;
  std::vector<Button*> chests;
};

// A level reload takes the whole screen down, so each case has a fresh one.
template <typename Case>
class ChestsScreenWith : public ChestsScreen, public testing::WithParamInterface<Case> {};

using TooFewKeys = ChestsScreenWith<int>;
TEST_P(TooFewKeys, TheScreenClosesAtOnceAndTheNextLevelLoads) {
  const int keys = GetParam();
  Show(keys);
  EXPECT_FALSE(screen->Object().ActiveSelf());
  EXPECT_TRUE(ReloadRequested());
  EXPECT_EQ(prefs.GetInt("KeyReceived", -1), 0) << "the next level offers its key again";
  EXPECT_EQ(Keys(), keys) << "no key is spent";
  EXPECT_TRUE(log.Contains("Reset key value"));
}
INSTANTIATE_TEST_SUITE_P(HeldKeys, TooFewKeys, testing::Values(0, 1, 2));

TEST_F(ChestsScreen, ThreeKeysOpenThreeChestsThatPayFromTheUsualTableAndStayOpen) {
  const PlayStats before = PlayStats::Current();
  Show(3);
  engine->Step();
  EXPECT_TRUE(TipShown());
  int paid = 0;
  const struct {
    int chest;
    int keysLeft;
    const char* slots;
  } steps[] = {{4, 2, "gGG"}, {0, 1, "ggG"}, {8, 0, "ggg"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.chest);
    Button& chest = *chests[static_cast<size_t>(s.chest)];
    const int prize = Open(s.chest);
    EXPECT_TRUE(prize == 25 || prize == 50 || prize == 100) << prize;
    paid += prize;
    EXPECT_EQ(chest.Object().GetComponentInChildren<Text>()->GetText(), "+" + std::to_string(prize) + "$");
    EXPECT_EQ(Keys(), s.keysLeft);
    EXPECT_EQ(Slots(), s.slots);
    EXPECT_EQ(chest.GetComponent<Image>()->SpriteName(), kOpen);
    EXPECT_EQ(chest.GetComponent<ChestButtonUc>(), nullptr) << "an open chest is inert";
    EXPECT_TRUE(chest.Object().GetTransform().Find("Shine")->Object().ActiveSelf());
    EXPECT_EQ(Open(s.chest), 0) << "a chest pays once";
  }
  EXPECT_EQ(MoneyManager::GetMoney(), paid);
  EXPECT_EQ(screen->OpenCount(), 3);
  EXPECT_EQ(PlayStats::Current().chestsOpened - before.chestsOpened, 3);
  EXPECT_EQ(PlayStats::Current().keysSpent - before.keysSpent, 3);
  EXPECT_EQ(PlayStats::Current().chestsScreens - before.chestsScreens, 1);
  EXPECT_EQ(Open(1), 0) << "the series is over: the closed chests wait for an offer";
  EXPECT_TRUE(OfferShown()) << "an advertisement is ready";
  RunSeconds(0.3f);
  EXPECT_FALSE(TipShown());
  EXPECT_FALSE(ReloadRequested());
}

// An advertisement series opens three more chests without keys: the slots turn gold again and
// each chest spends a key while there is one, and pays all the same when there is none.
struct SeriesCase {
  int keys;
  int keysAfterEach[3];  // in the advertisement series
};
using AdvertisementSeries = ChestsScreenWith<SeriesCase>;
TEST_P(AdvertisementSeries, OpensThreeMoreChestsSpendingWhatKeysAreLeft) {
  const SeriesCase& c = GetParam();
  Show(c.keys);
  engine->Step();
  for (int i : {0, 1, 2}) Open(i);
  EXPECT_EQ(Keys(), c.keys - 3);
  BuySeries();
  EXPECT_EQ(ads->rewardedShown, 1);
  EXPECT_EQ(Slots(), "GGG");
  EXPECT_EQ(screen->RewardedCount(), 1);
  EXPECT_EQ(screen->OpenCount(), 0);
  EXPECT_FALSE(OfferShown());
  EXPECT_TRUE(TipShown());
  EXPECT_EQ(Open(0), 0) << "an open chest stays inert in the new series";
  for (int n = 0; n < 3; ++n) {
    EXPECT_GT(Open(3 + n), 0) << "chest " << 3 + n;
    EXPECT_EQ(Keys(), c.keysAfterEach[n]);
  }
  EXPECT_EQ(Slots(), "ggg");
  EXPECT_TRUE(OfferShown()) << "the second advertisement series is offered";
  EXPECT_FALSE(ReloadRequested());
}
INSTANTIATE_TEST_SUITE_P(HeldKeys, AdvertisementSeries,
                         testing::Values(SeriesCase{3, {0, 0, 0}}, SeriesCase{5, {1, 0, 0}}));

// The third series draws from the bonus table: the main award comes once, on the third chest
// at the latest, and the chests after it draw from the usual table. Then the screen moves on
// by itself two seconds later, even with an advertisement ready.
using ThirdSeries = ChestsScreenWith<uint64_t>;
TEST_P(ThirdSeries, PaysTheMainAwardOnceThenMovesOnAfterTwoSeconds) {
  const PlayStats before = PlayStats::Current();
  engine->GetRandom().Seed(GetParam());
  Show(3);
  engine->Step();
  int next = 0;
  for (int series = 0; series < 3; ++series) {
    SCOPED_TRACE(series);
    if (series > 0) BuySeries();
    std::vector<int> prizes;
    for (int n = 0; n < 3; ++n) prizes.push_back(Open(next++));
    int awards = 0;
    for (int p : prizes) awards += p == ChestsScreenUc::MainAward;
    if (series < 2) {
      EXPECT_EQ(awards, 0);
      EXPECT_FALSE(screen->MainAwardPaid());
    } else {
      EXPECT_EQ(awards, 1);
      EXPECT_TRUE(screen->MainAwardPaid());
      for (size_t n = 1; n < prizes.size(); ++n) {
        if (prizes[n - 1] == ChestsScreenUc::MainAward) {
          EXPECT_LE(prizes[n], 100) << "after the award";
        }
      }
    }
  }
  EXPECT_EQ(ads->rewardedShown, 2) << "at most two series are bought";
  EXPECT_EQ(PlayStats::Current().chestSeries - before.chestSeries, 2);
  EXPECT_FALSE(OfferShown()) << "no offer after the third series";
  EXPECT_EQ(prefs.GetInt("KeyReceived", -1), 1);
  EXPECT_NEAR(SecondsUntilReload(), ChestsScreenUc::NextLevelDelay, 1.5 / 60);
  EXPECT_EQ(prefs.GetInt("KeyReceived", -1), 0);
}
INSTANTIATE_TEST_SUITE_P(Seeds, ThirdSeries, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

// Every way the first series' end can go: the screen waits for the player only while an offer
// is up, and every other way loads the next level.
struct EndCase {
  const char* name;
  bool adReady;
  int press;      // 0 none, 1 no thanks, 2 the advertisement, which is closed before its reward
  float waitFor;  // seconds after which the next level loads
};
using SeriesEnd = ChestsScreenWith<EndCase>;
TEST_P(SeriesEnd, MovesOnWithoutAnAdvertisementOnNoThanksOrWhenTheAdvertisementFails) {
  const EndCase& c = GetParam();
  ads->rewardedReady = c.adReady;
  Show(3);
  engine->Step();
  for (int i : {0, 1, 2}) Open(i);
  EXPECT_EQ(OfferShown(), c.adReady);
  if (c.press == 1) screen->noThanks->Click();
  if (c.press == 2) {
    screen->rewardedButton->Click();
    ads->CloseRewarded();
  }
  EXPECT_EQ(screen->RewardedCount(), 0);
  if (c.waitFor > 0) {
    EXPECT_NEAR(SecondsUntilReload(), c.waitFor, 1.5 / 60);
  } else {
    EXPECT_TRUE(ReloadRequested());
  }
  EXPECT_EQ(prefs.GetInt("KeyReceived", -1), 0);
}
INSTANTIATE_TEST_SUITE_P(Ends, SeriesEnd,
                         testing::Values(EndCase{"NoAdvertisement", false, 0, 2.0f}, EndCase{"NoThanks", true, 1, 0},
                                         EndCase{"FailedAdvertisement", true, 2, 0}),
                         [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// The second offer binds its buttons again: one press is one advertisement, and the series it
// buys opens (a second advertisement started under the first would fail and end the screen).
TEST_F(ChestsScreen, TheSecondOfferShowsOneAdvertisementAndItsSeriesOpens) {
  Show(3);
  engine->Step();
  for (int i : {0, 1, 2}) Open(i);
  BuySeries();
  for (int i : {3, 4, 5}) Open(i);
  ASSERT_TRUE(OfferShown());
  screen->rewardedButton->Click();
  screen->rewardedButton->Click();
  EXPECT_EQ(ads->rewardedShown, 2) << "one advertisement per series";
  ads->FinishRewarded();
  EXPECT_EQ(screen->RewardedCount(), 2);
  EXPECT_FALSE(ReloadRequested());
  EXPECT_GT(Open(6), 0);
}

TEST(ChestPrizes, TheTablesPayByQuartersOfTheDraw) {
  const struct {
    int r;
    int usual, bonus0, bonus1, bonus2;
  } cases[] = {
      {0, 25, 25, 50, 1000},    {24, 25, 25, 50, 1000},    {25, 25, 50, 100, 1000},  {49, 25, 50, 100, 1000},
      {50, 50, 100, 1000, 1000}, {74, 50, 100, 1000, 1000}, {75, 100, 1000, 1000, 1000}, {99, 100, 1000, 1000, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r);
    EXPECT_EQ(ChestsScreenUc::UsualPrize(c.r), c.usual);
    EXPECT_EQ(ChestsScreenUc::BonusPrize(0, c.r), c.bonus0);
    EXPECT_EQ(ChestsScreenUc::BonusPrize(1, c.r), c.bonus1);
    EXPECT_EQ(ChestsScreenUc::BonusPrize(2, c.r), c.bonus2);
  }
}

TEST(ChestPrizes, ABonusDrawForAnotherTryCountFailsWithError) {
  for (int tryCount : {-1, 3, 9}) {
    SCOPED_TRACE(tryCount);
    try {
      ChestsScreenUc::BonusPrize(tryCount, 10);
      ADD_FAILURE() << "no failure";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Error!");
    }
  }
}

}  // namespace
