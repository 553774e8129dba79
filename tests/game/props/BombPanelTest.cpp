// The bomb panel and the dropped bomb in a booted level, with an ad network the test drives: the
// panel opens a second of real time after a drop and pauses the game; with an advertisement ready
// it counts COLLECT X10 down to X2 and holds "no thanks" back, with none it shows only "CONTINUE";
// every answer grants at least one bomb (a watched advertisement the count tapped), then closes
// the panel, resumes the game and sends the dropped bombs to the HUD in a fixed order of events.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/base/GEventPool.h"
#include "game/level/GameEvents.h"
#include "game/level/PauseControllerUc.h"
#include "game/props/BombController.h"
#include "game/props/BombManager.h"
#include "game/props/BombUc.h"
#include "game/screens/EmitterUc.h"
#include "game/screens/KeyUiUc.h"
#include "game/services/AdsManager.h"
#include "game/services/PlayStats.h"
#include "game/startup/EcsStartup.h"
#include "tests/game/fixture/LevelFixture.h"
#include "tests/game/screens/ScriptedAdNetwork.h"

namespace shardshot {
namespace {

using Bomb::BombController;

constexpr int Frames(float seconds) { return static_cast<int>(seconds * 60.0f + 0.5f); }

class BombPanel : public LevelFixture {
 protected:
  void SetUp() override {
    ads = std::make_shared<ScriptedAdNetwork>();
    AdsManager::Instance().SetNetwork(ads, AdUnits{"key", "rewarded", "interstitial", "banner"});
    StartLevel();
    hub = Startup().emitterUc.Get();
    ASSERT_NE(hub, nullptr);
    panel = hub->Object().GetComponent<BombController>();
    ASSERT_NE(panel, nullptr);
    BombManager::Initialize(3);
  }
  // An enemy drops a bomb, and the panel comes up a second of real time later.
  void Drop() {
    GEventPool::SendMessage(BombEvents::SpawnBombEvent{});
    Step(Frames(0.9f));
    ASSERT_FALSE(Open()) << "not before a second";
    Step(Frames(0.2f));
    ASSERT_TRUE(Open());
  }
  bool Open() const { return panel->rewardPanel->ActiveSelf(); }
  static bool Shown(const Ref<Button>& b) { return b && b->Object().ActiveSelf(); }
  std::string CollectCaption() const { return panel->collectText->GetText(); }

  std::shared_ptr<ScriptedAdNetwork> ads;
  EmitterUc* hub = nullptr;
  BombController* panel = nullptr;
};

TEST_F(BombPanel, WithNoAdvertisementOnlyContinueShowsAndGrantsOneAfterTheInterstitial) {
  ads->rewardedReady = false;
  Drop();
  Step();
  EXPECT_EQ(Time::Get().timeScale, 0.0f) << "the game waits under the panel";
  EXPECT_FALSE(Shown(panel->collectButton));
  EXPECT_TRUE(Shown(panel->noThanksButton));
  EXPECT_EQ(panel->noThanksText->GetText(), "CONTINUE");

  panel->noThanksButton->Click();
  panel->noThanksButton->Click();  // a second tap while the interstitial comes up
  EXPECT_EQ(ads->interstitialShown, 1);
  EXPECT_EQ(BombManager::GetBombAmount(), 3) << "the bomb comes after the interstitial";
  EXPECT_TRUE(Open());
  ads->CloseInterstitial();
  Step();
  EXPECT_EQ(BombManager::GetBombAmount(), 4);
  EXPECT_EQ(prefs.GetInt("Bomb"), 4);
  EXPECT_EQ(hub->bombText->GetText(), "4");
  EXPECT_FALSE(Open());
  EXPECT_EQ(Time::Get().timeScale, 1.0f) << "the game goes on";
}

TEST_F(BombPanel, TheOfferCountsDownFromTenToTwoWhileNoThanksWaits) {
  Drop();
  EXPECT_TRUE(log.Contains("BOMB COUNT: 10"));
  EXPECT_TRUE(Shown(panel->collectButton));
  EXPECT_EQ(CollectCaption(), "COLLECT X10");
  EXPECT_FALSE(Shown(panel->noThanksButton));
  // Each count shows for one real second (the game's clock stands still meanwhile).
  Step(Frames(1.0f));
  EXPECT_EQ(CollectCaption(), "COLLECT X9");
  Step(Frames(1.5f));
  EXPECT_TRUE(Shown(panel->noThanksButton)) << "after two and a half seconds";
  Step(Frames(4.7f));
  EXPECT_EQ(CollectCaption(), "COLLECT X3");
  Step(Frames(1.0f));
  EXPECT_EQ(CollectCaption(), "COLLECT X2") << "eight seconds in";
  EXPECT_TRUE(Shown(panel->collectButton));
  Step(Frames(1.1f));
  EXPECT_FALSE(Shown(panel->collectButton)) << "X2 shows for a second, then the offer is over";
  EXPECT_EQ(CollectCaption(), "COLLECT X2");
  EXPECT_TRUE(Open()) << "the panel waits for an answer";
}

TEST_F(BombPanel, TheAdvertisementGrantsTheCountInForceWhenItEndsAndOneWhenItFails) {
  struct Case {
    const char* name;
    float wait;      // real seconds the offer ran before the tap
    float watched;   // real seconds the advertisement played
    bool finished;   // watched to the end, or closed early
    int granted;
  };
  // The count runs on under the advertisement, down to X2 and no lower.
  const Case cases[] = {{"at once", 0, 4, true, 6},
                        {"three seconds in", 3, 4, true, 3},
                        {"a long advertisement", 0, 15, true, 2},
                        {"closed early", 0, 4, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BombManager::Initialize(3);
    Drop();
    Step(Frames(c.wait));
    panel->collectButton->Click();
    EXPECT_EQ(ads->rewardedShown, 1);
    Step(Frames(c.watched));
    if (c.finished) ads->FinishRewarded();
    else ads->CloseRewarded();
    Step();
    EXPECT_EQ(BombManager::GetBombAmount(), 3 + c.granted);
    EXPECT_FALSE(Open());
    EXPECT_TRUE(Shown(panel->collectButton)) << "ready for the next offer";
    ads->rewardedShown = 0;
  }
}

TEST_F(BombPanel, TheGrantAddsTheBombsThenClosesResumesRedrawsAndSendsTheBombsInOrder) {
  auto order = std::make_shared<std::vector<std::string>>();
  BombController* controller = panel;
  auto note = [order, controller](const char* what) {
    order->push_back(std::string(what) + " " + std::to_string(BombManager::GetBombAmount()) +
                     (controller->rewardPanel->ActiveSelf() ? " open" : " closed"));
  };
  ads->rewardedReady = false;
  Drop();
  GEventPool::AddListener<AchievementEvents::ContinueEvent>([note](const auto&) { note("continue"); });
  GEventPool::AddListener<BombEvents::RefreshBombUiEvent>([note](const auto&) { note("refresh"); });
  GEventPool::AddListener<BombEvents::GrabBombEvent>([note](const auto&) { note("grab"); });
  GEventPool::AddListener<PauseControllerUc::GlobalContinueEvent>([note](const auto&) { note("resume"); });
  panel->noThanksButton->Click();
  ads->CloseInterstitial();
  EXPECT_EQ(*order, (std::vector<std::string>{"continue 4 closed", "refresh 4 closed", "grab 4 closed", "resume 4 closed"}));
}

TEST_F(BombPanel, TwoDropsInQuickSuccessionOpenThePanelTwiceAndGrantForEach) {
  ads->rewardedReady = false;
  const int panels = PlayStats::Current().bombPanels;
  GEventPool::SendMessage(BombEvents::SpawnBombEvent{});
  Step(Frames(0.5f));
  GEventPool::SendMessage(BombEvents::SpawnBombEvent{});
  Step(Frames(1.0f));
  ASSERT_TRUE(Open());
  panel->noThanksButton->Click();
  ads->CloseInterstitial();
  EXPECT_EQ(BombManager::GetBombAmount(), 4);
  EXPECT_TRUE(Open()) << "the second drop's panel follows";
  Step();
  EXPECT_EQ(Time::Get().timeScale, 0.0f);
  panel->noThanksButton->Click();
  ads->CloseInterstitial();
  EXPECT_EQ(BombManager::GetBombAmount(), 5);
  EXPECT_FALSE(Open());
  EXPECT_EQ(PlayStats::Current().bombPanels - panels, 2);
}

TEST_F(BombPanel, AClosingPanelBringsTheBombButtonBackOnlyWithABombToThrow) {
  struct Case {
    int stock;
    bool shown;
  };
  for (const Case c : {Case{0, false}, Case{2, true}}) {
    SCOPED_TRACE(c.stock);
    BombManager::Initialize(c.stock);
    hub->ShowBomb();
    GEventPool::SendMessage(AchievementEvents::PauseEvent{});  // a task panel opens
    EXPECT_FALSE(Shown(hub->bombButton));
    GEventPool::SendMessage(AchievementEvents::ContinueEvent{});  // and closes
    EXPECT_EQ(Shown(hub->bombButton), c.shown);
  }
}

TEST_F(BombPanel, TheOpeningPausesTheGameAndHidesTheBombButton) {
  hub->ShowBomb();
  ASSERT_TRUE(Shown(hub->bombButton));
  auto paused = std::make_shared<int>(0);
  GEventPool::AddListener<AchievementEvents::PauseEvent>([paused](const auto&) { ++*paused; });
  GEventPool::AddListener<PauseControllerUc::GlobalPauseEvent>([paused](const auto&) { ++*paused; });
  const int panels = PlayStats::Current().bombPanels;
  Drop();
  EXPECT_EQ(*paused, 2);
  EXPECT_EQ(PlayStats::Current().bombPanels - panels, 1);
  EXPECT_FALSE(Shown(hub->bombButton)) << "no throwing under the panel";
  // Slow motion started meanwhile cannot move the game on.
  Time::Get().timeScale = 0.3f;
  Step();
  EXPECT_EQ(Time::Get().timeScale, 0.0f);
}

TEST_F(BombPanel, ADroppedBombFliesFromWhereItLiesIntoTheBombButtonWhenGranted) {
  auto dropped = resources.Load(TemplateRef{"enemies/Bomb"});
  ASSERT_NE(dropped, nullptr);
  const Vec3 at{1.0f, 1.2f, 8};
  Ref<SceneObject> bomb = dropped->Instantiate(*engine, at, math::Identity()).GetRef();
  ASSERT_NE(bomb->GetComponent<Bomb::BombUc>(), nullptr);
  Step();
  const Vec3 seen = Camera::Main()->WorldToScreenPoint(bomb->GetTransform().Position());
  GEventPool::SendMessage(BombEvents::GrabBombEvent{});
  KeyUiUc* icon = engine->FindObjectOfType<KeyUiUc>();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetTransform().Parent(), &hub->canvas->GetTransform()) << "on the HUD canvas";
  Step();
  EXPECT_FALSE(bomb) << "the bomb leaves the level";
  RectTransform* rect = icon->GetComponent<RectTransform>();
  EXPECT_LT(glm::distance(rect->ScreenRect().Center(), Vec2(seen)), 40.0f) << "where the bomb lay";

  Ref<KeyUiUc> flying = MakeRef(icon);
  const Vec2 counter = icon->endPoint;
  Vec2 last{0};
  ASSERT_TRUE(StepUntil([&] {
    if (!flying) return true;
    last = flying->GetComponent<RectTransform>()->AnchoredPosition();
    return false;
  }, 600));
  EXPECT_LT(glm::distance(last, counter), 1.0f) << "it went onto the bomb counter";
}

}  // namespace
}  // namespace shardshot
