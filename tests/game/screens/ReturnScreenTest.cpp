// The welcome-back gift: offered at most once per day of the month with an advertisement ready,
// paying 300, or 3000 after a completed advertisement; "LastSession" is written as soon as it is
// offered. The date comes from the engine's clock, set here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/WallDate.h"
#include "game/screens/EmitterUc.h"
#include "game/screens/ReturnScreenUc.h"
#include "tests/game/screens/ScreenRig.h"

using namespace shardshot;

namespace {

// Sets the engine's clock and the saved "LastSession", builds a gift screen and checks whether its
// panel opens, what it pays and what date it saves. Each call of Start makes a new screen, as a
// level start would, so the saved date is what links one start to the next. Clock, date and
// advertisement readiness are set before Start, because the decision is expected within the single
// frame it runs. With the shop open the screen goes on waiting instead.
class WelcomeGift : public ScreenRig {
 protected:
  WelcomeGift() { prefs.SetInt("Money", 0); }

  void SetNow(const char* now) {
    // The text must be a valid date, since the parsed result is dereferenced at once, and the
    // rig's clock must be a SimulatedClock for the cast to hold.
    static_cast<SimulatedClock&>(engine->GetClock()).SetLocalDateTime(*WallDate::Parse(now));
  }
  // A level start: the gift screen starts and decides.
  ReturnScreenUc& Start() {
    SceneObject& root = Node("ReturnGift", *canvas);
    root.SetActive(false);
    auto& gift = root.AddComponent<ReturnScreenUc>();
    SceneObject& content = Node("Content", root);
    // Hidden from the outset, so PanelUp turns true only when the screen itself opens the panel.
    content.SetActive(false);
    gift.content = content.GetRef();
    gift.button = MakeRef(&PanelButton("Take", content));
    gift.rewardedButton = MakeRef(&PanelButton("Multiply", content));
    gift.money = MakeRef(&Label("Money", content));
    gift.multiplyMoney = MakeRef(&Label("MultiplyMoney", content));
    root.SetActive(true);
    engine->Step();
    return gift;
  }
  static bool PanelUp(const ReturnScreenUc& gift) { return gift.content->ActiveSelf(); }
};

TEST_F(WelcomeGift, ItIsOfferedOnceForEachNewDayOfTheMonth) {
  // The day number decides: 5 May to 5 June compares 5 with 5 and offers nothing, while 24
  // December 08:00 to 25 December 00:00 is only 16 hours and offers. A saved value that can't be
  // read as a date counts as due.
  const struct {
    const char* name;
    const char* last;  // "LastSession"
    const char* now;
    bool adReady;
    bool offered;
  } cases[] = {
      {"the day after", "2026-05-04 20:00:00", "2026-05-05 09:00:00", true, true},
      {"the same day", "2026-05-05 08:00:00", "2026-05-05 09:00:00", true, false},
      {"the same day of the next month", "2026-05-05 09:00:00", "2026-06-05 10:00:00", true, false},
      {"one second before midnight", "2026-12-24 08:00:00", "2026-12-24 23:59:59", true, false},
      {"midnight", "2026-12-24 08:00:00", "2026-12-25 00:00:00", true, true},
      {"the day after without an advertisement", "2026-05-04 20:00:00", "2026-05-05 09:00:00", false, false},
      {"a saved value that is no date", "yesterday", "2026-05-05 09:00:00", true, true},
      {"an empty saved value", "", "2026-05-05 09:00:00", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    prefs.SetString("LastSession", c.last);
    SetNow(c.now);
    ads->rewardedReady = c.adReady;
    ReturnScreenUc& gift = Start();
    EXPECT_EQ(PanelUp(gift), c.offered);
    EXPECT_EQ(gift.Offered(), c.offered);
    // Saved in whole seconds, so the one frame run by Start doesn't show in the text. Without an
    // offer the old value has to stay.
    EXPECT_EQ(prefs.GetString("LastSession"), c.offered ? c.now : c.last) << "written as soon as it is offered";
    if (c.offered) {
      EXPECT_EQ(gift.money->GetText(), "300$");
      EXPECT_EQ(gift.multiplyMoney->GetText(), "3000$");
    }
    if (!WallDate::Parse(c.last)) {
      EXPECT_TRUE(log.Contains("\"LastSession\" '" + std::string(c.last) + "'")) << "the key and the value are named";
    }
  }
}

TEST_F(WelcomeGift, AReplayTheSameDayShowsNothing) {
  prefs.SetString("LastSession", "2026-05-04 20:00:00");
  SetNow("2026-05-05 09:00:00");
  EXPECT_TRUE(PanelUp(Start()));
  // The saved date now comes from the first offer, not from the test: 09:00:00 on the 5th blocks
  // 09:01 and 23:59:59 but not the next midnight.
  RunSeconds(60);
  EXPECT_FALSE(PanelUp(Start())) << "the next level start of the same day";
  SetNow("2026-05-05 23:59:59");
  EXPECT_FALSE(PanelUp(Start()));
  SetNow("2026-05-06 00:00:00");
  EXPECT_TRUE(PanelUp(Start())) << "a new day";
}

TEST_F(WelcomeGift, TheGiftPaysThreeHundredOrThreeThousandAfterACompletedAdvertisement) {
  const struct {
    const char* name;
    bool watch;     // the advertisement button, else the plain one
    bool complete;  // the advertisement is watched to the end
    int paid;
  } cases[] = {
      {"plain", false, false, 300},
      {"advertisement watched", true, true, 3000},
      {"advertisement closed early", true, false, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prefs.SetInt("Money", 0);
    // Each case needs the old date back, since the previous offer saved the 5th and the same day
    // would give no panel.
    prefs.SetString("LastSession", "2026-05-04 20:00:00");
    SetNow("2026-05-05 09:00:00");
    ReturnScreenUc& gift = Start();
    ASSERT_TRUE(PanelUp(gift));
    if (c.watch) {
      gift.rewardedButton->onClick.Invoke();
      EXPECT_TRUE(PanelUp(gift)) << "up while the advertisement plays";
      if (c.complete) ads->FinishRewarded(); else ads->CloseRewarded();
    } else {
      gift.button->onClick.Invoke();
    }
    EXPECT_EQ(prefs.GetInt("Money"), c.paid) << "exactly, and once (a completed advertisement also closes)";
    EXPECT_FALSE(PanelUp(gift));
    // Invoke reaches the listeners although the panel is closed by now, so a second payment would
    // show here as 3300, say, instead of 3000.
    gift.button->onClick.Invoke();
    gift.rewardedButton->onClick.Invoke();
    EXPECT_EQ(prefs.GetInt("Money"), c.paid) << "nothing more from the buttons afterwards";
  }
}

TEST_F(WelcomeGift, ANewPlayerMeetsTheGiftTheNextDayAndNeverOnARewardedLevel) {
  SetNow("2026-05-04 20:00:00");
  EXPECT_FALSE(PanelUp(Start())) << "the first start only notes the day";
  EXPECT_EQ(prefs.GetString("LastSession"), "2026-05-04 20:00:00");
  SetNow("2026-05-05 09:00:00");
  // A rewarded level neither offers the gift nor saves the date, so a start on an ordinary level
  // the same day still offers it.
  level->_rewarded = true;
  EXPECT_FALSE(PanelUp(Start()));
  EXPECT_EQ(prefs.GetString("LastSession"), "2026-05-04 20:00:00") << "still due";
  level->_rewarded = false;
  EXPECT_TRUE(PanelUp(Start()));
}

// An advertisement still loading when the level opens (as after a cold start) is waited for
// while the pre-game shop is open, never once play has started.
TEST_F(WelcomeGift, ItWaitsForAnAdvertisementWhileTheShopIsOpen) {
  SceneObject& hud = Node("Hud", *canvas);
  auto& emitter = hud.AddComponent<EmitterUc>();
  SceneObject& shop = Node("Shop", hud);
  emitter.shopInterface = shop.GetRef();
  const struct {
    const char* name;
    float adAfter;     // seconds into the level the advertisement is ready
    float playAfter;   // seconds into the level play starts (the shop closes)
    bool offered;
  } cases[] = {
      {"the advertisement comes while the shop is open", 2, 4, true},
      {"play starts first", 4, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prefs.SetString("LastSession", "2026-05-04 20:00:00");
    SetNow("2026-05-05 09:00:00");
    shop.SetActive(true);
    ads->rewardedReady = false;
    ReturnScreenUc& gift = Start();
    EXPECT_FALSE(PanelUp(gift));
    const float first = std::min(c.adAfter, c.playAfter), second = std::max(c.adAfter, c.playAfter);
    auto event = [&](float at) {
      // The two times of a case must differ. With equal times both calls would take the first
      // branch and the shop would never close.
      if (at == c.adAfter) ads->rewardedReady = true; else shop.SetActive(false);
    };
    RunSeconds(first);
    event(first);
    RunSeconds(second - first);
    event(second);
    // Leaves a second for a late offer to appear. In the first case it also shows that the panel
    // stays up after the shop closes at 4 s.
    RunSeconds(1);
    EXPECT_EQ(PanelUp(gift), c.offered);
    // The saved time is that of the offer, not of the level start: the advertisement comes 2 s in,
    // and simulated time moves the clock from 09:00:00 to 09:00:02.
    EXPECT_EQ(prefs.GetString("LastSession"), c.offered ? "2026-05-05 09:00:02" : "2026-05-04 20:00:00")
        << "a gift not offered is still due";
  }
}

}  // namespace
