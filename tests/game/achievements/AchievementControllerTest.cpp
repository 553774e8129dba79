// The level's task on a real level: what each task needs and shows, the reward panel that waits
// for the rig to leave the fight, its real-time multiplier and what each answer pays, and when
// tasks stay off. The game's own local ad network serves the advertisements; the bus events are
// sent the way the gun system, the camera path, the banners, the barrels and the boxes send them.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <set>
#include <string>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/achievements/AchievementController.h"
#include "game/base/GEventPool.h"
#include "game/economy/MoneyManager.h"
#include "game/level/GameEvents.h"
#include "game/services/AdsManager.h"
#include "game/services/LocalAdNetwork.h"
#include "game/services/PlayStats.h"
#include "tests/game/fixture/LevelFixture.h"

using namespace shardshot;
using Achievement::AchievementController;

namespace {

using Type = AchievementData::AchievementType;
using Part = AchievementEvents::ShootBodyPartType;
using BoxColor = AchievementEvents::BoxColorType;

const std::set<Type> kDrawn = {Type::PerfectShot,  Type::Headshot,    Type::ShootTheHead,
                               Type::ShootTheHand, Type::ShootTheLeg, Type::ShootTheChest};

// Starts at once and loads at once; a rewarded advertisement earns its reward after half a
// second and closes a little later, an interstitial closes after a second.
LocalAdNetwork::Settings QuickAds(float rewardedFill, float interstitialFill) {
  LocalAdNetwork::Settings s;
  s.interstitialFillRate = interstitialFill;
  s.rewardedFillRate = rewardedFill;
  s.interstitialSeconds = 1;
  s.rewardedSeconds = 0.5f;
  s.rewardedCloseSeconds = 0.1f;
  s.bannerHeight = 150;
  return s;
}

// The event that counts toward a task of `type`.
void Hit(Type type) {
  switch (type) {
    case Type::None: return;
    case Type::BarrelDamage: return GEventPool::SendMessage(AchievementEvents::BarrelDamageEvent{});
    case Type::PerfectShot: return GEventPool::SendMessage(AchievementEvents::PerfectShotEvent{});
    case Type::Headshot: return GEventPool::SendMessage(AchievementEvents::HeadshotEvent{});
    case Type::ShootTheHead: return GEventPool::SendMessage(AchievementEvents::ShootTheBodyPartEvent{Part::Head});
    case Type::ShootTheHand: return GEventPool::SendMessage(AchievementEvents::ShootTheBodyPartEvent{Part::Hand});
    case Type::ShootTheLeg: return GEventPool::SendMessage(AchievementEvents::ShootTheBodyPartEvent{Part::Leg});
    case Type::ShootTheChest: return GEventPool::SendMessage(AchievementEvents::ShootTheBodyPartEvent{Part::Chest});
    case Type::HitToPurpleBox: return GEventPool::SendMessage(AchievementEvents::HitToBoxEvent{BoxColor::Purple});
    case Type::HitToGreenBox: return GEventPool::SendMessage(AchievementEvents::HitToBoxEvent{BoxColor::Green});
    case Type::HitToBlueBox: return GEventPool::SendMessage(AchievementEvents::HitToBoxEvent{BoxColor::Blue});
    case Type::HitToRedBox: return GEventPool::SendMessage(AchievementEvents::HitToBoxEvent{BoxColor::Red});
  }
}

class Tasks : public LevelFixture {
 protected:
  // A level after the first win, with the achievements switch as stored (absent: on).
  void Play(LocalAdNetwork::Settings ads = QuickAds(1, 1), int hideShop = 1) {
    prefs.SetInt("HideShop", hideShop);
    // The advertisement manager lives for the whole process and starts its network once; a
    // replay keeps it, with the behaviour given for the requests made from then on.
    if (!network) {
      network = std::make_shared<LocalAdNetwork>(ads);
      AdsManager::Instance().SetNetwork(network, AdUnits{"key", "rewarded", "interstitial", "banner"});
    } else {
      network->SetSettings(ads);
    }
    StartLevel();
    RunSeconds(0.2f);  // the advertisements load
    task = engine->FindObjectOfType<AchievementController>();
    ASSERT_NE(task, nullptr);
  }
  void RunSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds / Time::kHeadlessFrame))); }

  // A fresh task of `type`, as the camera path starts an authored one, for a gun of either kind.
  void Begin(Type type, bool queueGun = false) {
    GEventPool::SendMessage(AchievementEvents::StartAchievementEvent{queueGun});
    GEventPool::SendMessage(AchievementEvents::ShowRewardEvent{type});
    RunSeconds(0.6f);
    ASSERT_EQ(task->CurrentType(), type);
    ASSERT_FALSE(task->IsCompleted());
  }
  // A finished task, and the rig leaving the fight: the panel is up.
  void OpenPanel(Type type = Type::Headshot) {
    Begin(type);
    for (int i = 0; i < task->EventCount(); ++i) Hit(type);
    GEventPool::SendMessage(AchievementEvents::ShowRewardEvent{Type::None});
    ASSERT_TRUE(StepUntil([&] { return PanelShown(); }, 60));  // the time the panel opens
  }

  std::string Label() const { return task->text->GetText(); }
  bool PanelShown() const { return task->rewardPanel->ActiveSelf(); }
  static bool Shown(const Component* c) { return c && c->Object().ActiveSelf(); }
  std::string CollectCaption() const { return task->collectText->GetText(); }

  std::shared_ptr<LocalAdNetwork> network;
  AchievementController* task = nullptr;
};

TEST_F(Tasks, EachTaskNeedsItsCountAQueueGunMultipliesOnlyBodyPartsAndBoxesAndBarrelsNeedOneHit) {
  Play();
  const struct {
    Type type;
    bool queueGun;
    int factor;      // the target is 1 or 2 times this
    const char* text;  // with the target for {0}
  } cases[] = {
      {Type::ShootTheHead, true, 15, "Shoot the head: {0} times"},
      {Type::ShootTheHand, true, 15, "Shoot the hand: {0} times"},
      {Type::ShootTheLeg, true, 15, "Shoot the leg: {0} times"},
      {Type::ShootTheChest, true, 15, "Shoot the chest: {0} times"},
      {Type::ShootTheHead, false, 1, "Shoot the head: {0} times"},
      {Type::PerfectShot, true, 1, "Perfect shots: {0} times"},
      {Type::Headshot, true, 1, "Headshot: {0} times"},
      {Type::BarrelDamage, true, 0, "Shoot the barrel"},
      {Type::HitToRedBox, true, 0, "Shoot the red box"},
      {Type::HitToGreenBox, false, 0, "Shoot the green box"},
      {Type::HitToBlueBox, true, 0, "Shoot the blue box"},
      {Type::HitToPurpleBox, false, 0, "Shoot the purple box"},
  };
  for (const auto& c : cases) {
    std::set<int> targets;
    for (int draw = 0; draw < 12; ++draw) {
      SCOPED_TRACE(fmt::format("{} with a {} gun, draw {}", c.text, c.queueGun ? "queue" : "single-shot", draw));
      Begin(c.type, c.queueGun);
      const int n = task->EventCount();
      targets.insert(n);
      EXPECT_EQ(Label(), fmt::format(fmt::runtime(c.text), n));
      // Others' events count nothing; the task's own complete it exactly at the target.
      Hit(c.type == Type::Headshot ? Type::PerfectShot : Type::Headshot);
      GEventPool::SendMessage(AchievementEvents::HitToBoxEvent{BoxColor::None});
      for (int i = 1; i < n; ++i) Hit(c.type);
      EXPECT_FALSE(task->IsCompleted());
      EXPECT_EQ(Label(), fmt::format(fmt::runtime(c.text), n));
      Hit(c.type);
      EXPECT_TRUE(task->IsCompleted());
      EXPECT_EQ(Label(), "completed");
      Hit(c.type);  // beyond the target changes nothing
      EXPECT_EQ(Label(), "completed");
    }
    const std::set<int> expected = c.factor == 0 ? std::set<int>{1} : std::set<int>{c.factor, 2 * c.factor};
    EXPECT_EQ(targets, expected) << c.text;
  }
}

TEST_F(Tasks, AFinishedTaskIsPaidOnlyHalfASecondAfterTheRigLeavesTheFight) {
  Play();
  Begin(Type::PerfectShot);
  const std::string taskText = Label();
  for (int i = 0; i < task->EventCount(); ++i) Hit(Type::PerfectShot);
  RunSeconds(2);
  EXPECT_FALSE(PanelShown()) << "completing in the middle of a fight offers nothing yet";
  EXPECT_EQ(Label(), "completed");
  EXPECT_EQ(Time::Get().timeScale, 1);

  GEventPool::SendMessage(AchievementEvents::ShowRewardEvent{Type::None});
  RunSeconds(0.4f);
  EXPECT_FALSE(PanelShown());
  RunSeconds(0.2f);
  ASSERT_TRUE(PanelShown());
  EXPECT_EQ(Label(), "");
  EXPECT_EQ(task->rewardTaskText->GetText(), taskText);
  EXPECT_EQ(Time::Get().timeScale, 0) << "the game stands still under the panel";
}

TEST_F(Tasks, TheCollectMultiplierCountsDownInRealTimeAndNoThanksShowsAfterTwoAndAHalfSeconds) {
  Play();
  OpenPanel();
  const struct {
    float at;  // seconds since the panel opened
    bool collect;
    const char* caption;
    bool noThanks;
  } steps[] = {{0.05f, true, "COLLECT X10", false}, {1.05f, true, "COLLECT X9", false},
               {2.4f, true, "COLLECT X8", false},   {2.6f, true, "COLLECT X8", true},
               {5.05f, true, "COLLECT X5", true},   {8.05f, true, "COLLECT X2", true},
               {8.95f, true, "COLLECT X2", true},   {9.1f, false, "COLLECT X2", true}};
  float now = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at);
    RunSeconds(s.at - now);
    now = s.at;
    EXPECT_EQ(Shown(task->collectButton.Get()), s.collect);
    EXPECT_EQ(CollectCaption(), s.caption);
    EXPECT_EQ(Shown(task->noThanksButton.Get()), s.noThanks);
  }
  EXPECT_EQ(task->noThanksText->GetText(), "NO THANKS");
  EXPECT_TRUE(PanelShown()) << "the panel waits for an answer";
}

TEST_F(Tasks, AWatchedAdvertisementPaysThirtyTimesTheMultiplierInForceWhenItCompletes) {
  const struct {
    float tapAt;  // seconds after the panel opened; the advertisement earns its reward 0.5 s later
    int paid;
  } cases[] = {{0.1f, 300}, {3.2f, 210}, {8.1f, 60}};
  Play();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tapAt);
    ASSERT_TRUE(StepUntil([] { return AdsManager::Instance().IsRewardedAdReady(); }, 60));
    OpenPanel();
    RunSeconds(c.tapAt);
    const int money = MoneyManager::GetMoney();
    const int paidBefore = PlayStats::Current().taskRewardsPaid;
    const int started = PlayStats::Current().tasksStarted;
    task->collectButton->onClick.Invoke();
    ASSERT_TRUE(StepUntil([&] { return !PanelShown(); }, 120));
    EXPECT_EQ(MoneyManager::GetMoney() - money, c.paid);
    EXPECT_EQ(PlayStats::Current().taskRewardsPaid, paidBefore + 1);
    EXPECT_EQ(PlayStats::Current().tasksStarted, started + 1) << "the next task begins";
    EXPECT_TRUE(kDrawn.count(task->CurrentType()));
    EXPECT_FALSE(task->IsCompleted());
    RunSeconds(0.5f);  // the advertisement closes
    EXPECT_EQ(MoneyManager::GetMoney() - money, c.paid) << "the close after the reward pays nothing more";
    EXPECT_EQ(Time::Get().timeScale, 1);
  }
}

TEST_F(Tasks, AnAdvertisementClosedBeforeItsRewardPaysThePlainThirty) {
  Play();
  OpenPanel();
  const int money = MoneyManager::GetMoney();
  task->collectButton->onClick.Invoke();
  RunSeconds(0.2f);
  ASSERT_NE(network->Overlay(), nullptr);
  network->CloseOverlay();
  RunSeconds(0.1f);
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(MoneyManager::GetMoney() - money, AchievementController::REWARDED_MONEY);
  EXPECT_TRUE(task->IsInitialized());
  EXPECT_FALSE(task->IsCompleted());
  EXPECT_EQ(Time::Get().timeScale, 1);
}

TEST_F(Tasks, DecliningPaysThirtyAndTheNextTaskBeginsAfterTheInterstitial) {
  Play();
  OpenPanel();
  RunSeconds(2.6f);
  const int money = MoneyManager::GetMoney();
  task->noThanksButton->onClick.Invoke();
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(MoneyManager::GetMoney() - money, AchievementController::REWARDED_MONEY);
  ASSERT_NE(network->Overlay(), nullptr) << "an interstitial plays";
  EXPECT_TRUE(task->IsCompleted()) << "the old task stands until the interstitial ends";
  ASSERT_TRUE(StepUntil([&] { return network->Overlay() == nullptr; }, 180));
  RunSeconds(0.1f);
  EXPECT_FALSE(task->IsCompleted());
  EXPECT_TRUE(kDrawn.count(task->CurrentType()));
  EXPECT_EQ(MoneyManager::GetMoney() - money, AchievementController::REWARDED_MONEY);
  EXPECT_EQ(Time::Get().timeScale, 1);
}

// Without a rewarded advertisement the panel offers only "CONTINUE"; its press starts a task at
// once and again through the interstitial's callback, and the second replaces the first, even
// the task authored for the coming fight.
TEST_F(Tasks, WithoutAnAdvertisementContinuePaysThirtyAndDrawsTheNextTaskTwice) {
  Play(QuickAds(0, 1));
  // The first press shows an interstitial; the second comes within the 35 s an advertisement
  // keeps the next interstitial away, so its callback runs at once.
  for (bool interstitial : {true, false}) {
    SCOPED_TRACE(interstitial);
    Begin(Type::Headshot);
    for (int i = 0; i < task->EventCount(); ++i) Hit(Type::Headshot);
    GEventPool::SendMessage(AchievementEvents::ShowRewardEvent{Type::HitToRedBox});
    RunSeconds(0.6f);
    ASSERT_TRUE(PanelShown());
    EXPECT_FALSE(Shown(task->collectButton.Get()));
    EXPECT_TRUE(Shown(task->noThanksButton.Get()));
    EXPECT_EQ(task->noThanksText->GetText(), "CONTINUE");

    const int money = MoneyManager::GetMoney();
    const int started = PlayStats::Current().tasksStarted;
    task->noThanksButton->onClick.Invoke();
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(network->Overlay() != nullptr, interstitial);
    if (interstitial) {
      EXPECT_EQ(task->CurrentType(), Type::HitToRedBox) << "the first draw takes the authored task";
      ASSERT_TRUE(StepUntil([&] { return network->Overlay() == nullptr; }, 180));
    }
    EXPECT_EQ(PlayStats::Current().tasksStarted, started + 2);
    EXPECT_TRUE(kDrawn.count(task->CurrentType())) << "the second draw replaced the authored task";
    EXPECT_EQ(MoneyManager::GetMoney() - money, AchievementController::REWARDED_MONEY);
  }
}

TEST_F(Tasks, NoTaskRunsBeforeTheFirstWinOrWhileTheSwitchIsOff) {
  const struct {
    const char* name;
    int hideShop;
    int switchStored;  // -1: never received (on)
  } cases[] = {{"before the first win", 0, -1}, {"switch off", 1, 0}, {"both", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.switchStored >= 0) prefs.SetInt("achievements", c.switchStored);
    Play(QuickAds(1, 1), c.hideShop);
    GEventPool::SendMessage(AchievementEvents::StartAchievementEvent{false});
    GEventPool::SendMessage(AchievementEvents::ShowRewardEvent{Type::Headshot});
    RunSeconds(0.6f);
    for (int i = 0; i < 3; ++i) Hit(Type::Headshot);
    GEventPool::SendMessage(AchievementEvents::ShowRewardEvent{Type::None});
    RunSeconds(0.6f);
    EXPECT_FALSE(task->IsInitialized());
    EXPECT_EQ(Label(), "");
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Time::Get().timeScale, 1);
  }
}

TEST_F(Tasks, EventsBeforeTheFirstTaskCountNothing) {
  Play();
  // A task label of its own that has not heard the level's start yet.
  SceneObject& object = engine->CreateObject("SecondTask");
  object.SetActive(false);
  auto& late = object.AddComponent<AchievementController>();
  late.text = task->text;
  object.SetActive(true);
  for (Type type : {Type::PerfectShot, Type::Headshot, Type::ShootTheHead, Type::HitToRedBox, Type::BarrelDamage})
    for (int i = 0; i < 40; ++i) Hit(type);
  EXPECT_FALSE(late.IsInitialized());
  EXPECT_EQ(late.EventCompleted(), 0);
  EXPECT_FALSE(late.IsCompleted());

  GEventPool::SendMessage(AchievementEvents::StartAchievementEvent{false});
  EXPECT_TRUE(late.IsInitialized());
  EXPECT_EQ(late.EventCompleted(), 0) << "the new task starts from nothing";
  EXPECT_FALSE(late.IsCompleted());
}

TEST_F(Tasks, TheEndOfTheLevelHidesTheLabelAndThePanelAndLetsTimeRunAgain) {
  Play();
  OpenPanel();
  Step();
  ASSERT_EQ(Time::Get().timeScale, 0.0f) << "the panel holds the game";
  GEventPool::SendMessage(AchievementEvents::StopAchievementEvent{});
  Step();
  EXPECT_FALSE(task->text->Object().ActiveSelf());
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(Time::Get().timeScale, 1.0f) << "the next level must not start paused";
}

TEST_F(Tasks, AFinishedTaskOpensNoPanelOnceTheLevelHasEnded) {
  Play();
  Begin(Type::Headshot);
  for (int i = 0; i < task->EventCount(); ++i) Hit(Type::Headshot);
  GEventPool::SendMessage(AchievementEvents::ShowRewardEvent{Type::None});  // leaving the last fight
  GEventPool::SendMessage(AchievementEvents::StopAchievementEvent{});       // and the level is won
  RunSeconds(1.0f);
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(Time::Get().timeScale, 1.0f);
}

}  // namespace
