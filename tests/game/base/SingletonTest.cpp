// Single-instance managers: found or created, named, and living across scene loads or not.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/base/GInvoke.h"
#include "game/base/Singleton.h"

using namespace shardshot;

namespace {
// Checks two kinds of single-instance component, one that outlives scene loads and one that ends
// with its scene, and the delayed calls that run on engine frames. Each test builds its own Engine
// and loads an empty scene before asking for an instance. Time moves only when the test steps the
// engine, so what has run after a given number of frames is predictable.
class ProcessManager : public Singleton<ProcessManager> {
  SHARDSHOT_COMPONENT(ProcessManager)
};
class SceneManagerUc : public SingletonDestroy<SceneManagerUc> {
  SHARDSHOT_COMPONENT(SceneManagerUc)
};

// Two empty scenes made in code, so loads can be tested without content.
void UseEmptyScenes(Engine& engine) {
  engine.SetBuildScenes({"Preload", "Level"});
  // The loader adds nothing, so the objects found later come from the test or from the singletons
  // themselves.
  engine.SetSceneLoader([](Engine&, const std::string&) {});
  engine.LoadSceneNow("Preload");
}
}  // namespace

TEST(Singleton, AProcessManagerIsCreatedNamedAndSurvivesLoads) {
  Engine engine;
  UseEmptyScenes(engine);
  ProcessManager& m = ProcessManager::Instance();
  EXPECT_EQ(m.Object().Name(), "SINGLETON ProcessManager");
  EXPECT_EQ(&ProcessManager::Instance(), &m);
  engine.LoadSceneNow("Level");
  EXPECT_FALSE(m.IsDestroyed());
  EXPECT_EQ(&ProcessManager::Instance(), &m);
  EXPECT_EQ(engine.FindObjectsOfType<ProcessManager>().size(), 1u);
}

TEST(Singleton, AnExistingComponentInTheSceneIsFoundRatherThanCreated) {
  Engine engine;
  UseEmptyScenes(engine);
  // The component must be placed before the first Instance call, which would otherwise create an
  // object of its own.
  auto& placed = engine.CreateObject("Managers").AddComponent<SceneManagerUc>();
  EXPECT_EQ(&SceneManagerUc::Instance(), &placed);
  EXPECT_EQ(engine.Find("SINGLETON SceneManagerUc"), nullptr);
}

TEST(Singleton, ASceneManagerAfterALoadIsTheNewScenesInstance) {
  Engine engine;
  UseEmptyScenes(engine);
  SceneManagerUc& first = SceneManagerUc::Instance();
  Ref<SceneManagerUc> firstRef = MakeRef(&first);
  engine.LoadSceneNow("Level");
  EXPECT_FALSE(firstRef.IsAlive());
  SceneManagerUc& second = SceneManagerUc::Instance();
  // The reference still holds its old address, so IsAlive was false because the object was
  // destroyed, not because the reference was empty.
  EXPECT_NE(firstRef.RawUnchecked(), nullptr);
  EXPECT_FALSE(second.IsDestroyed());
  EXPECT_EQ(second.Object().SceneHandle(), engine.SceneHandle());
}

TEST(GInvoke, ARealTimeDelayIgnoresTheTimeScale) {
  Engine engine;
  UseEmptyScenes(engine);
  auto& owner = engine.CreateObject("Owner").AddComponent<SceneManagerUc>();
  // With scaled time frozen, the delay can only come due by real time.
  engine.GetTime().timeScale = 0;
  int ran = 0;
  GInvoke::Delay(owner, [&] { ++ran; }, 0.5f);
  EXPECT_EQ(engine.Find("SINGLETON GInvoke")->Name(), "SINGLETON GInvoke");
  // At sixty frames a second, 29 frames are about 0.483 s and 31 about 0.517 s, so the half second
  // passes between the two checks.
  engine.RunFrames(29);
  EXPECT_EQ(ran, 0);
  engine.RunFrames(2);
  EXPECT_EQ(ran, 1);
  engine.RunFrames(60);
  EXPECT_EQ(ran, 1);  // once
}

TEST(GInvoke, ATinyDelayBehavesAsZeroAndNeverRunsInsideTheCaller) {
  Engine engine;
  UseEmptyScenes(engine);
  auto& owner = engine.CreateObject("Owner").AddComponent<SceneManagerUc>();
  std::vector<std::string> order;
  // Scheduled first with the longer delay: "tiny" still precedes "zero", so the calls run in
  // scheduling order and not by their exact delays.
  GInvoke::Delay(owner, [&] { order.push_back("tiny"); }, 0.0004f);
  GInvoke::Delay(owner, [&] { order.push_back("zero"); }, 0.0f);
  order.push_back("caller");
  engine.Step();  // both run at the next check, in the first frame
  EXPECT_EQ(order, (std::vector<std::string>{"caller", "tiny", "zero"}));
}

TEST(GInvoke, ACallMayScheduleAnotherForALaterCheck) {
  Engine engine;
  UseEmptyScenes(engine);
  int chain = 0;
  GInvoke::Delay([&] {
    ++chain;
    // Even with no delay, the inner call waits for the next step, so the chain grows by one per
    // frame.
    GInvoke::Delay([&] { ++chain; }, 0);
  }, 0);
  engine.Step();
  EXPECT_EQ(chain, 1);
  engine.Step();
  EXPECT_EQ(chain, 2);
}

TEST(GInvoke, ACallOfAnUnloadedLevelDoesNotTouchItsObjects) {
  Engine engine;
  UseEmptyScenes(engine);
  auto& levelObject = engine.CreateObject("LevelOnly").AddComponent<SceneManagerUc>();
  bool touched = false;
  GInvoke::Delay(levelObject, [&] { touched = true; }, 0.1f);
  engine.LoadSceneNow("Level");
  // Twenty frames at sixty a second are about 0.33 s, well past the 0.1 s delay, so the call was
  // dropped and is not merely still waiting.
  engine.RunFrames(20);
  EXPECT_FALSE(touched);
  EXPECT_EQ(GInvoke::Pending(), 0u);
}
