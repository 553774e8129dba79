/*
 * Drives the hub's reactions to ECS marker entities over whole frames. A test starts the hub,
 * deletes the shop marker so that play begins, adds lose or hostage markers, then steps the engine
 * and checks which panels show. Markers outlive the frame that handles them, so the screens must
 * open once and not once per frame. A watched advertisement clears the markers and leaves a single
 * continue marker, while one closed early changes nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ecs/Filter.h"
#include "engine/ecs/World.h"
#include "engine/ui/Button.h"
#include "game/level/EcsComponents.h"
#include "game/level/LevelManager.h"
#include "tests/game/screens/HubRig.h"

namespace shardshot {
namespace {

class FlowTest : public HubRig {
 protected:
  template <typename T>
  size_t Count() {
    return GetWorld().Count<T>();
  }
  template <typename T>
  void Mark(int n = 1) {
    // Each pass makes a separate entity, so Mark<LoseEvent>(2) stands for two lose reports
    // arriving in the same frame.
    for (int i = 0; i < n; ++i) GetWorld().NewEntityWith(T{});
  }
  // The game starts: whoever started it removes the shop marker.
  void CloseShop() {
    Filter<ShopEvent> shop(GetWorld());
    // The entities are copied out first, so none is deleted while the filter is still being
    // walked.
    std::vector<Entity> open;
    for (Entity e : shop) open.push_back(e);
    for (Entity e : open) GetWorld().DelEntity(e);
  }
};

TEST_F(FlowTest, TheShopHidesOnceInTheFirstFrameWithoutItsMarker) {
  // The stored count starts at 1, so hiding the shop once gives 2; a hide repeated on later frames
  // would push it to 3 or more.
  prefs.SetInt("Tutorial", 1);
  StartHub();
  ASSERT_EQ(Count<ShopEvent>(), 1u);
  Step(3);
  EXPECT_TRUE(Shown(hub->shopInterface)) << "the shop stays while its marker exists";
  EXPECT_FALSE(Shown(hub->bomb));

  CloseShop();
  Step();
  EXPECT_FALSE(Shown(hub->shopInterface));
  EXPECT_TRUE(Shown(hub->bomb));
  EXPECT_TRUE(Shown(hub->tutorialPanel));
  EXPECT_EQ(prefs.GetInt("Tutorial"), 2);
  Step(5);
  EXPECT_EQ(prefs.GetInt("Tutorial"), 2) << "counted once per level";
}

TEST_F(FlowTest, TheStartButtonIsRemovedWhenPressed) {
  StartHub();
  hub->startButton->Click();
  Step();
  // The reference itself tests false once its button has been destroyed, so this checks removal
  // and not mere hiding.
  EXPECT_FALSE(hub->startButton);
}

TEST_F(FlowTest, LoseMarkersOpenTheLoseScreenOnceAndAWatchedAdContinues) {
  StartHub();
  CloseShop();
  Step();
  const int levelNumber = Level().GetLevelIndex() + 1;
  Mark<LoseEvent>(2);
  Step(3);

  EXPECT_TRUE(Shown(hub->loseParent));
  EXPECT_FALSE(Shown(hub->tutorialPanel));
  EXPECT_EQ(log.Count("SEND EVENT: Fail level " + std::to_string(levelNumber)), 1) << "two markers, one screen";

  hub->surviveButton->Click();
  EXPECT_EQ(ads->rewardedShown, 1);
  ads->FinishRewarded();
  EXPECT_EQ(Count<LoseEvent>(), 0u) << "the continue clears every lose marker";
  EXPECT_EQ(Count<ContinueEvent>(), 1u) << "one continue for the enemies";
  EXPECT_FALSE(Shown(hub->loseParent));
  EXPECT_TRUE(Shown(hub->tutorialPanel));

  // A second lose in the same level needs another advertisement.
  Step();
  Mark<LoseEvent>();
  Step();
  EXPECT_TRUE(Shown(hub->loseParent));
  // The log still holds the first failure's line, so the second lose brings the total to 2.
  EXPECT_EQ(log.Count("SEND EVENT: Fail level " + std::to_string(levelNumber)), 2);
}

TEST_F(FlowTest, AnUnwatchedAdLeavesTheLoseScreenOpen) {
  StartHub();
  CloseShop();
  Step();
  Mark<LoseEvent>();
  Step();
  hub->surviveButton->Click();
  ads->CloseRewarded();
  Step();
  // The marker has to survive: it is cleared only in exchange for a completed advertisement.
  EXPECT_EQ(Count<LoseEvent>(), 1u);
  EXPECT_TRUE(Shown(hub->loseParent));
}

TEST_F(FlowTest, AHostageKillOpensTheHostageScreenAndAWatchedAdContinues) {
  StartHub();
  CloseShop();
  Step();
  int failsHeard = 0;
  Mark<HostageKillEvent>();
  Step();
  EXPECT_TRUE(Shown(hub->hostagePanel));
  EXPECT_FALSE(Shown(hub->bomb));
  // The hostage screen's reload-on-failure; a completed advertisement must drop it.
  AdsManager::Instance().rewardedFailEvent.AddListener([&] { ++failsHeard; });

  // Started through the manager and not by a button on the panel, so the continue checked below
  // comes from the advertisement's completion alone.
  AdsManager::Instance().ShowRewardedAd();
  ads->FinishRewarded();
  EXPECT_EQ(failsHeard, 0);
  EXPECT_EQ(Count<HostageKillEvent>(), 0u);
  EXPECT_EQ(Count<ContinueEvent>(), 1u);
  Step();
  Mark<HostageKillEvent>();
  Step();
  EXPECT_TRUE(Shown(hub->hostagePanel)) << "the next hostage kill opens the screen again";
}

TEST_F(FlowTest, ReplayAndNextBothReloadTheLevelScene) {
  StartHub();
  hub->loseParent->SetActive(true);
  hub->replayButton->Click();
  EXPECT_TRUE(engine->SceneLoadPending());
  Step(2);  // the load at the end of one frame, the new hub's start in the next
  EXPECT_EQ(engine->ActiveSceneName(), "Level");
  // The reload replaced the scene, so the old hub pointer must not be used again; the new hub is
  // taken from the new scene's startup object.
  hub = Startup().emitterUc.Get();
  ASSERT_NE(hub, nullptr);
  hub->completeParent->SetActive(true);
  hub->nextSceneButton->Click();
  EXPECT_TRUE(engine->SceneLoadPending());
}

}  // namespace
}  // namespace shardshot
