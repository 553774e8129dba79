// The lose and hostage screens: a short offer to continue for a rewarded advertisement that
// counts down and falls back to a replay of the level. The hostage countdown is not reset within
// a level.
#include <gtest/gtest.h>

#include <string>

#include "game/screens/HostageScreenUc.h"
#include "game/screens/LoseScreenUc.h"
#include "tests/game/screens/ScreenRig.h"

using namespace shardshot;

namespace {

// Builds each screen by hand on the rig's canvas, leaves it inactive, and lets a test activate it,
// run simulated time and invoke its buttons. The outcome is read from which buttons are shown,
// from the countdown text and from whether a reload was requested. Advertisement readiness has to
// be set before the screen is activated, as the tests without one expect the replay state with no
// frame run in between. The lose countdown starts afresh at each activation, while the hostage one
// goes on from where it stopped.
class LoseScreen : public ScreenRig {
 protected:
  LoseScreen() {
    SceneObject& root = Node("Lose", *canvas);
    root.SetActive(false);
    lose = &root.AddComponent<LoseScreenUc>();
    lose->dieText = MakeRef(&Label("DieText", root));
    lose->surviveButton = MakeRef(&PanelButton("Survive", root));
    lose->replayButton = MakeRef(&PanelButton("Replay", root));
  }
  void Show() { lose->Object().SetActive(true); }
  void Hide() { lose->Object().SetActive(false); }
  std::string Line() const { return lose->dieText->GetText(); }
  bool Counting() const { return Shown(lose->dieText.Get()) && Shown(lose->surviveButton.Get()) && !Shown(lose->replayButton.Get()); }
  // Checks all three parts, so a half-switched screen, such as the text hidden with the survive
  // button still up, satisfies neither this nor Counting.
  bool ReplayOnly() const { return !Shown(lose->dieText.Get()) && !Shown(lose->surviveButton.Get()) && Shown(lose->replayButton.Get()); }

  LoseScreenUc* lose = nullptr;
};

TEST_F(LoseScreen, TheLineCountsDownThreeSecondsThenOnlyReplayIsOffered) {
  // Times count from Show and fall between the second marks, so frame rounding can't change the
  // expected line: 0.5 s still shows 3, and 3.1 s is just past the end.
  const struct {
    float at;
    const char* line;  // null: the replay state
  } steps[] = {{0.5f, "YOU WILL DIE IN 3 SECONDS"}, {1.5f, "YOU WILL DIE IN 2 SECONDS"},
               {2.5f, "YOU WILL DIE IN 1 SECONDS"}, {3.1f, nullptr}};
  // The second lose of a level starts from three again.
  for (int lose = 1; lose <= 2; ++lose) {
    // This loop counter hides the fixture pointer of the same name; Show and Hide are members and
    // still reach the screen.
    SCOPED_TRACE(lose);
    Show();
    float now = 0;
    for (const auto& s : steps) {
      SCOPED_TRACE(s.at);
      RunSeconds(s.at - now);
      now = s.at;
      if (s.line) {
        EXPECT_TRUE(Counting());
        EXPECT_EQ(Line(), s.line);
      } else {
        EXPECT_TRUE(ReplayOnly());
      }
    }
    Hide();
  }
}

TEST_F(LoseScreen, AContinueAtTwoSecondsStopsTheCountdownAndLeavesTheReplay) {
  Show();
  RunSeconds(1.5f);
  ASSERT_EQ(Line(), "YOU WILL DIE IN 2 SECONDS");
  lose->surviveButton->onClick.Invoke();
  EXPECT_TRUE(ReplayOnly()) << "while the advertisement plays";
  // Runs to 4.5 s in all, well past the three seconds a live countdown would need. Line reads the
  // text even while it is hidden.
  RunSeconds(3);
  EXPECT_TRUE(ReplayOnly());
  EXPECT_EQ(Line(), "YOU WILL DIE IN 2 SECONDS") << "the countdown stopped";
}

TEST_F(LoseScreen, WithoutAnAdvertisementOnlyReplayIsOfferedAndItReloadsTheLevel) {
  ads->rewardedReady = false;
  Show();
  EXPECT_TRUE(ReplayOnly());
  EXPECT_FALSE(ReloadRequested());
  lose->replayButton->onClick.Invoke();
  EXPECT_TRUE(ReloadRequested());
}

class HostageScreen : public ScreenRig {
 protected:
  HostageScreen() {
    SceneObject& root = Node("Hostage", *canvas);
    root.SetActive(false);
    hostage = &root.AddComponent<HostageScreenUc>();
    hostage->timerText = MakeRef(&Label("Timer", root));
    hostage->noThanksButton = MakeRef(&PanelButton("NoThanks", root));
    hostage->continueButton = MakeRef(&PanelButton("Continue", root));
    hostage->replayButton = MakeRef(&PanelButton("Replay", root));
    // The flow system's continue drops the reload-on-failure listener when the reward arrives.
    AdsManager::Instance().rewardedCompletedEvent.AddListener(
        [] { AdsManager::Instance().rewardedFailEvent.RemoveAllListeners(); });
  }
  void Show() { hostage->Object().SetActive(true); }
  std::string Timer() const { return hostage->timerText->GetText(); }
  bool Offering() const { return Shown(hostage->continueButton.Get()) && !Shown(hostage->replayButton.Get()); }
  // The timer text has to be empty too, so a countdown that still writes its number fails the
  // check even with the right buttons up.
  bool ReplayOnly() const { return !Shown(hostage->continueButton.Get()) && Shown(hostage->replayButton.Get()) && Timer().empty(); }

  HostageScreenUc* hostage = nullptr;
};

TEST_F(HostageScreen, TheTimerIsCarriedOverWithinALevel) {
  struct Step {
    float at;
    const char* timer;  // null: the replay state
  };
  // The episodes depend on their order, since one screen carries its count through all three: 5
  // runs down to 3 by the continue, the next shows 3 and 2, and reaching 1 means replay, so the
  // third has no offer left.
  const struct {
    const char* episode;
    std::vector<Step> steps;
    bool continueAtEnd;
  } episodes[] = {
      {"first hostage, continue at 3", {{0.5f, "5"}, {1.5f, "4"}, {2.5f, "3"}}, true},
      {"second hostage starts from 3", {{0.5f, "3"}, {1.5f, "2"}, {2.1f, nullptr}}, false},
      {"third hostage with 1 left", {{0.0f, nullptr}}, false},
  };
  for (const auto& e : episodes) {
    SCOPED_TRACE(e.episode);
    Show();
    float now = 0;
    for (const auto& s : e.steps) {
      SCOPED_TRACE(s.at);
      RunSeconds(s.at - now);
      now = s.at;
      if (s.timer) {
        EXPECT_TRUE(Offering());
        EXPECT_EQ(Timer(), s.timer);
      } else {
        EXPECT_TRUE(ReplayOnly());
      }
    }
    if (e.continueAtEnd) {
      hostage->continueButton->onClick.Invoke();
      EXPECT_FALSE(hostage->Object().ActiveSelf());
      EXPECT_EQ(ads->rewardedShown, 1);
      ads->FinishRewarded();
      EXPECT_FALSE(ReloadRequested()) << "a completed advertisement continues the level";
    } else {
      hostage->Object().SetActive(false);
    }
  }
}

TEST_F(HostageScreen, NoThanksAppearsAfterTwoAndAHalfSecondsAndEndsTheOffer) {
  Show();
  RunSeconds(2.4f);
  EXPECT_FALSE(Shown(hostage->noThanksButton.Get()));
  RunSeconds(0.2f);
  ASSERT_TRUE(Shown(hostage->noThanksButton.Get()));
  hostage->noThanksButton->onClick.Invoke();
  EXPECT_TRUE(ReplayOnly());
  // The click came at 2.6 s with the count at 3. A timer left running would write 2 at the third
  // second, and ReplayOnly would fail on the text.
  RunSeconds(2);
  EXPECT_TRUE(ReplayOnly()) << "the timer stopped";
  hostage->replayButton->onClick.Invoke();
  EXPECT_TRUE(ReloadRequested());
}

TEST_F(HostageScreen, AContinueWhoseAdvertisementIsClosedEarlyReloadsTheLevel) {
  Show();
  RunSeconds(1);
  hostage->continueButton->onClick.Invoke();
  EXPECT_FALSE(ReloadRequested());
  ads->CloseRewarded();
  EXPECT_TRUE(ReloadRequested());
}

// The reload-on-failure belongs to the level whose hostage was shot: once that level has been
// left, the close of a later advertisement (a win screen's, watched to the end) reloads nothing.
TEST_F(HostageScreen, TheReloadOnFailureEndsWithItsLevel) {
  Show();
  hostage->continueButton->onClick.Invoke();
  ads->CloseRewarded();
  ASSERT_TRUE(ReloadRequested());
  engine->Step();  // the level is loaded again; this screen is gone with the old one
  // Has to be clear again, or the last check couldn't tell an old request from a new one. From
  // here hostage must not be used, as its screen went with the old level.
  ASSERT_FALSE(ReloadRequested());

  AdsManager& manager = AdsManager::Instance();
  // Takes off the listener added in the fixture's constructor. It would drop a leftover reload
  // listener as the reward arrives, and the last check would pass without proving anything.
  manager.rewardedCompletedEvent.RemoveAllListeners();
  manager.ShowRewardedAd();
  ads->FinishRewarded();
  EXPECT_FALSE(ReloadRequested()) << "a listener of the old level reloaded the new one";
}

TEST_F(HostageScreen, WithoutAnAdvertisementOnlyReplayIsOffered) {
  ads->rewardedReady = false;
  Show();
  EXPECT_TRUE(ReplayOnly());
  RunSeconds(3);
  EXPECT_FALSE(Shown(hostage->noThanksButton.Get()));
  EXPECT_EQ(hostage->_seconds, HostageScreenUc::StartSeconds) << "no countdown ran";
}

}  // namespace
