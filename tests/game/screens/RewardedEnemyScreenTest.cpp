// The bonus-enemy offer: three seconds to summon an extra enemy for a rewarded advertisement;
// the camera path hears summonButtonEvent on a completed advertisement and skipEvent otherwise.
#include <gtest/gtest.h>

#include <string>

#include "game/screens/RewardedEnemyScreenUc.h"
#include "tests/game/screens/ScreenRig.h"

using namespace shardshot;

namespace {

// The root is built inactive so that the fields and both listeners are in place before Show()
// wakes the screen. The two counters then tell which event ended the offer.
class BonusEnemyOffer : public ScreenRig {
 protected:
  BonusEnemyOffer() {
    SceneObject& root = Node("RewardedEnemy", *canvas);
    root.SetActive(false);
    offer = &root.AddComponent<RewardedEnemyScreenUc>();
    offer->summonButton = MakeRef(&PanelButton("Summon", root));
    offer->timerText = MakeRef(&Label("Timer", root));
    offer->summonButtonEvent.AddListener([this] { ++summons; });
    offer->skipEvent.AddListener([this] { ++skips; });
  }
  void Show() { offer->Object().SetActive(true); }
  bool Open() const { return offer->Object().ActiveSelf(); }

  RewardedEnemyScreenUc* offer = nullptr;
  int summons = 0;
  int skips = 0;
};

TEST_F(BonusEnemyOffer, TheOfferCountsThreeSecondsThenSkips) {
  Show();
  // The first three samples sit halfway between the whole seconds, so a frame of rounding cannot
  // change the label. RunSeconds() takes the difference from the previous sample: 1.5 - 0.5 runs
  // one more second, not one and a half.
  const struct {
    float at;
    const char* timer;  // null: closed
  } steps[] = {{0.5f, "time left: 3 sec"}, {1.5f, "time left: 2 sec"}, {2.5f, "time left: 1 sec"}, {3.1f, nullptr}};
  float now = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at);
    RunSeconds(s.at - now);
    now = s.at;
    EXPECT_EQ(Open(), s.timer != nullptr);
    if (s.timer) {
      EXPECT_EQ(offer->timerText->GetText(), s.timer);
    }
  }
  EXPECT_EQ(skips, 1);
  EXPECT_EQ(summons, 0);
}

TEST_F(BonusEnemyOffer, WithoutAnAdvertisementItSkipsAtOnce) {
  // Cleared before Show() because the offer looks for an advertisement as it opens. No frame runs
  // afterwards, so the skip has to happen within the activation itself.
  ads->rewardedReady = false;
  Show();
  EXPECT_FALSE(Open());
  EXPECT_EQ(skips, 1);
}

TEST_F(BonusEnemyOffer, ASummonPaysOffOnlyWithACompletedAdvertisement) {
  const struct {
    bool watched;
    int summons, skips;
  } cases[] = {{true, 1, 0}, {false, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.watched);
    summons = skips = 0;
    Show();
    RunSeconds(1);
    offer->summonButton->onClick.Invoke();
    // One second plus these four makes five, well past the three-second limit, so a timer still
    // running would have raised the skip by now.
    RunSeconds(4);
    EXPECT_EQ(skips, 0) << "the timer stopped while the advertisement plays";
    if (c.watched) ads->FinishRewarded(); else ads->CloseRewarded();
    EXPECT_EQ(summons, c.summons);
    EXPECT_EQ(skips, c.skips);
    EXPECT_FALSE(Open());
  }
}

}  // namespace
