// The win screen's two rewarded offers: a gun drawn at random and lent for the next level, and the
// next bonus level. The advertisement button shows at once and "no thanks" after 2.5 s of real
// time; a completed advertisement gives the prize and a failed one counts as a refusal; both lead
// on to the chests screen, or the next level without one.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/screens/RewardedGunUc.h"
#include "game/screens/RewardedLevelScreenUc.h"
#include "tests/game/screens/ScreenRig.h"

using namespace shardshot;

namespace {

const std::vector<std::string> kGunSprites = {"ui/guns/Gun5.png", "ui/guns/Gun6.png", "ui/guns/Gun7.png"};
const std::vector<std::string> kLevelSprites = {"ui/bonus/Level1.png", "ui/bonus/Level2.png", "ui/bonus/Level3.png"};
const std::vector<std::string> kBackgrounds = {"ui/bonus/Background1.png", "ui/bonus/Background2.png",
                                               "ui/bonus/Background3.png"};

// Builds either offer inactive under the canvas, with one chests object shared by all of them. A
// test that runs several offers therefore hides the chests again after each, or the next check
// would pass on the previous result.
class Offers : public ScreenRig {
 protected:
  Offers() {
    SceneObject& chestsRoot = Node("Chests", *canvas);
    chestsRoot.SetActive(false);
    chests = chestsRoot.GetRef();
    level->_levelIndex = 4;
  }

  // Returns the screen still inactive; Show() wakes it. With `withChests` false the chests
  // reference stays empty, which is the case where an answer loads the next level instead.
  RewardedGunUc& MakeGunOffer(bool withChests = true) {
    SceneObject& root = Node("GunOffer", *canvas);
    root.SetActive(false);  // so its fields are set before it wakes
    auto& offer = root.AddComponent<RewardedGunUc>();
    offer.rewardedButton = MakeRef(&PanelButton("Watch", root));
    offer.noThanks = MakeRef(&PanelButton("NoThanks", root));
    offer.gunImage = MakeRef(&Picture("Gun", root));
    offer.gunSprites = kGunSprites;
    if (withChests) offer.chestsScreen = chests;
    return offer;
  }
  RewardedLevelScreenUc& MakeLevelOffer(bool withChests = true) {
    SceneObject& root = Node("LevelOffer", *canvas);
    root.SetActive(false);
    auto& offer = root.AddComponent<RewardedLevelScreenUc>();
    offer.rewardedButton = MakeRef(&PanelButton("Play", root));
    offer.noThanks = MakeRef(&PanelButton("NoThanks", root));
    offer.arcadeImage = MakeRef(&Picture("Picture", root));
    offer.backgroundImage = MakeRef(&Picture("Background", root));
    // The two lists run in parallel: the one index the screen picks selects both the picture and
    // its background, so they must keep the same length and order.
    offer.rewardedSprites = kLevelSprites;
    offer.backgroundSprites = kBackgrounds;
    if (withChests) offer.chestsScreen = chests;
    return offer;
  }

  // Either offer, seen through what the two have in common.
  struct Offer {
    const char* name;
    Component* screen;
    Button* watch;
    Button* refuse;
  };
  // The pointers are borrowed from components that live in the scene, so an entry is usable just
  // as long as its screen object exists. Both screens are created here before either is shown.
  std::vector<Offer> BothOffers(bool withChests = true) {
    RewardedGunUc& gun = MakeGunOffer(withChests);
    RewardedLevelScreenUc& bonus = MakeLevelOffer(withChests);
    return {{"gun offer", &gun, gun.rewardedButton.Get(), gun.noThanks.Get()},
            {"bonus-level offer", &bonus, bonus.rewardedButton.Get(), bonus.noThanks.Get()}};
  }
  // The frame run here counts towards the offer's own clock, so times measured after Show() are
  // 1/60 s behind it: a check at 2.4 s really happens at about 2.417 s, still short of 2.5.
  void Show(Component& screen) {
    screen.Object().SetActive(true);
    engine->Step();  // its first frame: the buttons are bound
  }
  bool ChestsShown() const { return chests->ActiveSelf(); }

  Ref<SceneObject> chests;
};

TEST_F(Offers, TheDrawnGunIsOneOfTheThreePicturesAndACompletedAdvertisementLendsItsGunFiveToSeven) {
  std::set<int> drawn;
  // Forty rounds keep the random draw from failing the final check by chance: with even odds, one
  // of the three guns stays undrawn with probability of about 3 × (2/3)^40, roughly 3 in 10
  // million.
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    RewardedGunUc& offer = MakeGunOffer();
    Show(offer);
    const int index = offer.GunIndex();
    // The range is asserted, not just expected, because the index is used as a subscript below,
    // where a negative value would turn into a huge size_t.
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 3);
    EXPECT_EQ(offer.gunImage->SpriteName(), kGunSprites[static_cast<size_t>(index)]);
    offer.rewardedButton->onClick.Invoke();
    ads->FinishRewarded();
    EXPECT_EQ(prefs.GetInt("RewardedGun"), index + RewardedGunUc::FirstOfferedGun);
    EXPECT_FALSE(Shown(&offer));
    EXPECT_TRUE(ChestsShown());
    drawn.insert(index);
    chests->SetActive(false);
    // Each round builds a fresh offer, so the old one is destroyed rather than left to pile up
    // under the canvas.
    engine->Destroy(offer.Object());
  }
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2})) << "every gun can be drawn";
}

TEST_F(Offers, TheAdvertisementButtonShowsAtOnceAndNoThanksOnlyAfterTwoAndAHalfSeconds) {
  for (const Offer& offer : BothOffers()) {
    SCOPED_TRACE(offer.name);
    Show(*offer.screen);
    // 2.4 and 2.6 close in on the 2.5 s limit from both sides, and 5.0 shows that the button
    // stays. `now` starts again at 0 for each offer because its clock starts at its own Show().
    const struct {
      float at;  // seconds since the offer opened
      bool refuse;
    } steps[] = {{0.1f, false}, {1.0f, false}, {2.4f, false}, {2.6f, true}, {5.0f, true}};
    float now = 0;
    for (const auto& s : steps) {
      SCOPED_TRACE(s.at);
      RunSeconds(s.at - now);
      now = s.at;
      EXPECT_TRUE(Shown(offer.watch));
      EXPECT_EQ(Shown(offer.refuse), s.refuse);
    }
    offer.refuse->onClick.Invoke();
    EXPECT_FALSE(Shown(offer.screen));
    EXPECT_TRUE(ChestsShown());
    EXPECT_EQ(ads->rewardedShown, 0);
    chests->SetActive(false);
  }
  EXPECT_EQ(prefs.GetInt("RewardedGun"), 0);
  EXPECT_EQ(prefs.GetInt("RewardedLevel"), 0);
}

TEST_F(Offers, AFailedAdvertisementCountsAsARefusalAndGivesNothing) {
  for (const Offer& offer : BothOffers()) {
    SCOPED_TRACE(offer.name);
    Show(*offer.screen);
    offer.watch->onClick.Invoke();
    EXPECT_TRUE(Shown(offer.screen)) << "the offer waits for the advertisement";
    // Closing early raises the hidden callback without the reward callback, and that alone has to
    // count as the refusal.
    ads->CloseRewarded();
    EXPECT_FALSE(Shown(offer.screen));
    EXPECT_TRUE(ChestsShown());
    chests->SetActive(false);
  }
  EXPECT_EQ(prefs.GetInt("RewardedGun"), 0);
  EXPECT_EQ(prefs.GetInt("RewardedLevel"), 0);
  // A completed bonus-level offer lowers "Level" by one, so this value shows that the failed one
  // left the level count alone.
  EXPECT_EQ(prefs.GetInt("Level"), 0);
  EXPECT_FALSE(ReloadRequested());
}

TEST_F(Offers, WithoutAChestsScreenTheNextLevelLoads) {
  const std::vector<Offer> offers = BothOffers(false);
  for (const Offer& offer : offers) offer.screen->Object().SetActive(true);
  // Both offers were opened together, and three seconds takes them past the 2.5 s after which the
  // refusal button is up.
  RunSeconds(3);
  for (const Offer& offer : offers) {
    SCOPED_TRACE(offer.name);
    offer.refuse->onClick.Invoke();
    EXPECT_FALSE(Shown(offer.screen));
    EXPECT_TRUE(ReloadRequested());
  }
}

TEST_F(Offers, OnARewardedLevelBothGoStraightOn) {
  // Set before the offers wake, because they decide on opening: the single frame in Show() is
  // enough for them to close and open the chests without a tap.
  level->_rewarded = true;
  for (const Offer& offer : BothOffers()) {
    SCOPED_TRACE(offer.name);
    Show(*offer.screen);
    EXPECT_FALSE(Shown(offer.screen));
    EXPECT_TRUE(ChestsShown());
    chests->SetActive(false);
  }
  EXPECT_EQ(ads->rewardedShown, 0);
}

TEST_F(Offers, ACompletedBonusLevelOfferMakesTheNextLoadPlayTheNextBonusLevel) {
  // The picture is the stored number modulo 3, and the new number is that picture plus 1. After
  // bonus level 2 the offer shows picture 2 and stores 3; after 3 it wraps to picture 0 and stores
  // 1.
  const struct {
    int number;    // "RewardedNumber": the bonus level played last
    int shown;     // the picture the offer shows
    int next;      // "RewardedNumber" after the advertisement
  } cases[] = {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    // All three keys are written again for each case, because the advertisement completed in the
    // previous round changed them.
    prefs.SetInt("RewardedNumber", c.number);
    prefs.SetInt("RewardedLevel", 0);
    prefs.SetInt("Level", 4);
    RewardedLevelScreenUc& offer = MakeLevelOffer();
    Show(offer);
    EXPECT_EQ(offer.ShownLevel(), c.shown);
    EXPECT_EQ(offer.arcadeImage->SpriteName(), kLevelSprites[static_cast<size_t>(c.shown)]);
    EXPECT_EQ(offer.backgroundImage->SpriteName(), kBackgrounds[static_cast<size_t>(c.shown)]);
    offer.rewardedButton->onClick.Invoke();
    ads->FinishRewarded();
    EXPECT_EQ(prefs.GetInt("RewardedLevel"), 1);
    EXPECT_EQ(prefs.GetInt("RewardedNumber"), c.next);
    EXPECT_EQ(prefs.GetInt("Level"), 3) << "the bonus level's win gives the due level back";
    EXPECT_TRUE(ChestsShown()) << "the close after the reward does not count as a refusal too";
    chests->SetActive(false);
    engine->Destroy(offer.Object());
  }
}

TEST_F(Offers, OneAnswerPerShowing) {
  // A refusal tapped while the advertisement plays must not take the prize away or answer twice.
  RewardedGunUc& offer = MakeGunOffer();
  Show(offer);
  // Past the 2.5 s limit, so the refusal below is a tap the player could really make.
  RunSeconds(3);
  offer.rewardedButton->onClick.Invoke();
  offer.noThanks->onClick.Invoke();
  offer.rewardedButton->onClick.Invoke();
  // Counted before the advertisement ends: the second tap on the watch button must not start
  // another one while the first still plays.
  EXPECT_EQ(ads->rewardedShown, 1);
  ads->FinishRewarded();
  EXPECT_EQ(prefs.GetInt("RewardedGun"), offer.GunIndex() + RewardedGunUc::FirstOfferedGun);
}

}  // namespace
