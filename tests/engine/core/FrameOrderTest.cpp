// The one order of work per frame that the whole game depends on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestProbe.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"

using namespace shardshot;
using namespace shardshot::test;

namespace {

// Notes each stage of the frame it can see, to check the order of the stages.
class StageNotes : public Probe {
 public:
  using Probe::Probe;
  void Start() override {
    Probe::Start();
    StartRoutine("tick", Tick());
  }
  Routine Tick() {
    for (;;) {
      co_await Wait::NextFrame();
      Note("routine");
    }
  }
};

class Recorder : public EngineModule {
 public:
  explicit Recorder(Journal& j) : journal(j) {}
  Journal& journal;
  void PollInput(Engine&) override { journal.lines.push_back("input"); }
  void FixedStep(Engine&, float) override { journal.lines.push_back("physics"); }
};

}  // namespace

TEST(FrameOrder, StagesRunInTheirOrder) {
  Journal j;
  Engine engine;
  engine.AddModule(std::make_unique<Recorder>(j));
  auto& obj = engine.CreateObject("A");
  obj.AddComponent<StageNotes>(j, "a").noteFixed = true;
  engine.Step();  // first frame: start, then update (fixed steps need a started component)
  j.lines.clear();
  engine.GetTime().timeScale = 1.2f;  // 0.02 s of scaled time per frame: exactly one fixed step
  engine.Delayed().Delay([&] { j.lines.push_back("delayed"); }, 0);
  obj.GetComponent<StageNotes>()->StartRoutine("", [](Journal& jj) -> Routine {
    co_await Wait::NextFrame();
    jj.lines.push_back("routine2");
  }(j));
  engine.Step();
  std::vector<std::string> expected{"input", "a:fixed", "physics", "a:update", "a:routine", "routine2", "delayed"};
  EXPECT_EQ(j.lines, expected);
}

TEST(FrameOrder, StartRunsOnceBeforeTheFirstUpdate) {
  Journal j;
  Engine engine;
  auto& obj = engine.CreateObject("A");
  obj.AddComponent<Probe>(j, "a");
  EXPECT_EQ(j.lines, (std::vector<std::string>{"a:awake", "a:enable"}));
  engine.RunFrames(3);
  EXPECT_EQ(j.Count("a:start"), 1);
  EXPECT_EQ(j.Count("a:update"), 3);
  EXPECT_LT(j.IndexOf("a:start"), j.IndexOf("a:update"));
}

TEST(FrameOrder, ComponentsAddedDuringUpdateStartNextFrame) {
  Journal j;
  Engine engine;
  struct Spawner : Probe {
    using Probe::Probe;
    bool spawned = false;
    void Update() override {
      Probe::Update();
      if (!spawned) {
        spawned = true;
        Object().GetEngine().CreateObject("B").AddComponent<Probe>(*journal, "b");
      }
    }
  };
  engine.CreateObject("A").AddComponent<Spawner>(j, "a");
  engine.Step();
  EXPECT_EQ(j.Count("b:update"), 0);
  EXPECT_EQ(j.Count("b:start"), 0);
  engine.Step();
  EXPECT_EQ(j.Count("b:start"), 1);
  EXPECT_EQ(j.Count("b:update"), 1);
}

TEST(FrameOrder, UpdatesRunInCreationOrder) {
  Journal j;
  Engine engine;
  auto& parent = engine.CreateObject("P");
  engine.CreateObject("Q").AddComponent<Probe>(j, "q");
  // Created later, under an earlier object: still updates after q.
  engine.CreateObject("C", &parent.GetTransform()).AddComponent<Probe>(j, "c");
  parent.AddComponent<Probe>(j, "p");
  engine.RunFrames(2);
  j.lines.clear();
  engine.Step();
  EXPECT_EQ(j.lines, (std::vector<std::string>{"q:update", "c:update", "p:update"}));
}

TEST(FrameOrder, FixedStepsFollowScaledTime) {
  struct Case {
    float timeScale;
    int frames;
    int expectedSteps;
  } cases[] = {
      {1.0f, 60, 50},    // 1 s of game time is 50 steps of 0.02 s
      {2.0f, 60, 100},   // twice as many
      {0.5f, 60, 25},
      {0.0f, 60, 0},     // none while paused
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timeScale);
    Journal j;
    Engine engine;
    engine.CreateObject("A").AddComponent<Probe>(j, "a").noteFixed = true;
    engine.Step();  // start it
    j.lines.clear();
    engine.GetTime().timeScale = c.timeScale;
    engine.RunFrames(c.frames);
    EXPECT_NEAR(j.Count("a:fixed"), c.expectedSteps, 1);
  }
}

TEST(FrameOrder, DestroysTakeEffectAtTheEndOfTheFrame) {
  Journal j;
  Engine engine;
  struct Killer : Probe {
    using Probe::Probe;
    SceneObject* victim = nullptr;
    void Update() override {
      Probe::Update();
      if (victim) {
        Object().GetEngine().Destroy(*victim);
        victim = nullptr;
      }
    }
  };
  auto& killer = engine.CreateObject("K").AddComponent<Killer>(j, "k");
  auto& victim = engine.CreateObject("V");
  victim.AddComponent<Probe>(j, "v");
  auto ref = victim.GetRef();
  engine.Step();
  killer.victim = &victim;
  j.lines.clear();
  engine.Step();
  // The victim still updates in the frame of the request, then is destroyed at its end.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"k:update", "v:update", "v:disable", "v:destroy"}));
  EXPECT_FALSE(ref.IsAlive());
  EXPECT_EQ(engine.Find("V"), nullptr);
}

TEST(FrameOrder, DestroyAfterADelayUsesScaledTime) {
  Engine engine;
  auto& obj = engine.CreateObject("V");
  auto ref = obj.GetRef();
  engine.Destroy(obj, 0.5f);
  engine.RunFrames(29);
  EXPECT_TRUE(ref.IsAlive());
  engine.GetTime().timeScale = 0;
  engine.RunFrames(60);
  EXPECT_TRUE(ref.IsAlive());
  engine.GetTime().timeScale = 1;
  engine.RunFrames(2);
  EXPECT_FALSE(ref.IsAlive());
}

TEST(FrameOrder, DelayedCallsRunAfterUpdatesAndKeepGoingAtTimeScaleZero) {
  Journal j;
  Engine engine;
  engine.CreateObject("A").AddComponent<Probe>(j, "a");
  engine.Step();
  engine.GetTime().timeScale = 0;
  engine.Delayed().Delay([&] { j.lines.push_back("delayed"); }, 0.5f);
  j.lines.clear();
  engine.RunFrames(29);  // 29/60 s < 0.5 s
  EXPECT_EQ(j.Count("delayed"), 0);
  engine.RunFrames(2);
  EXPECT_EQ(j.Count("delayed"), 1);
  // It ran after that frame's update.
  EXPECT_EQ(j.lines[j.IndexOf("delayed") - 1], "a:update");
}

TEST(FrameOrder, OnlyAFrameThatLoadsASceneSaysItLoadedOne) {
  Engine engine;
  std::vector<std::string> loaded;
  engine.SetSceneLoader([&](Engine&, const std::string& name) { loaded.push_back(name); });
  engine.SetBuildScenes({"Start", "Play"});
  ASSERT_TRUE(engine.LoadSceneNow("Start"));  // start-up, before any frame
  LogCapture log;  // the unknown scene's line
  struct Case {
    const char* request;  // the scene asked for during the frame, or null
    bool loads;
  } cases[] = {{nullptr, false}, {"Play", true}, {nullptr, false}, {"Nowhere", false}, {"Start", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request ? c.request : "no request");
    if (c.request) engine.LoadScene(std::string_view(c.request));
    engine.Step();
    EXPECT_EQ(engine.LastFrameCost().loadedScene, c.loads);
  }
  EXPECT_EQ(loaded, (std::vector<std::string>{"Start", "Play", "Start"}));
}
