// Routines: waits in scaled time, real time and frames; stopped by name; ended with their
// component and when their object is switched off.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"

using namespace shardshot;

namespace {
class Runner : public Component {
  SHARDSHOT_COMPONENT(Runner)
 public:
  std::vector<std::string> notes;
  Routine Seconds(float s) {
    notes.push_back("begin");
    co_await Wait::Seconds(s);
    notes.push_back("end");
  }
  Routine Real(float s) {
    co_await Wait::RealSeconds(s);
    notes.push_back("real");
  }
  Routine Frames(int n) {
    co_await Wait::Frames(n);
    notes.push_back("frames");
  }
  Routine Forever() {
    for (;;) {
      co_await Wait::NextFrame();
      notes.push_back("tick");
    }
  }
  Routine Outer() {
    co_await Frames(2);
    notes.push_back("outer");
  }
};
// Starts a routine on a runner from inside its own update.
struct Starter : Component {
  SHARDSHOT_COMPONENT(Starter)
  Runner* runner = nullptr;
  void Update() override {
    if (runner) runner->StartRoutine(runner->Frames(1));
    runner = nullptr;
  }
};
}  // namespace

TEST(Routine, WaitsCountTheirOwnKindOfTime) {
  Engine engine;
  auto& r = engine.CreateObject("R").AddComponent<Runner>();
  r.StartRoutine(r.Seconds(0.5f));
  r.StartRoutine(r.Real(0.5f));
  r.StartRoutine(r.Frames(3));
  EXPECT_EQ(r.notes, std::vector<std::string>{"begin"});  // ran to its first wait at once
  engine.GetTime().timeScale = 0;  // scaled time stands still, real time and frames go on
  engine.RunFrames(40);
  EXPECT_EQ(r.notes, (std::vector<std::string>{"begin", "frames", "real"}));
  engine.GetTime().timeScale = 1;
  engine.RunFrames(31);
  EXPECT_EQ(r.notes.back(), "end");
}

TEST(Routine, FramesWaitsCountFromTheNextFrame) {
  Engine engine;
  auto& r = engine.CreateObject("R").AddComponent<Runner>();
  r.StartRoutine(r.Frames(1));
  engine.Step();  // the frame it was started in... this frame is its first
  EXPECT_EQ(r.notes, std::vector<std::string>{"frames"});
  r.notes.clear();
  auto& s = engine.CreateObject("S").AddComponent<Starter>();
  engine.Step();
  s.runner = &r;
  engine.Step();  // started inside this frame's update: not resumed in the same frame
  EXPECT_TRUE(r.notes.empty());
  engine.Step();
  EXPECT_EQ(r.notes, std::vector<std::string>{"frames"});
}

TEST(Routine, StoppedByNameAndEndedWithItsObject) {
  Engine engine;
  auto& obj = engine.CreateObject("R");
  auto& r = obj.AddComponent<Runner>();
  r.StartRoutine("tick", r.Forever());
  engine.RunFrames(3);
  EXPECT_EQ(r.notes.size(), 3u);
  EXPECT_TRUE(r.IsRoutineRunning("tick"));
  r.StopRoutine("tick");
  engine.RunFrames(3);
  EXPECT_EQ(r.notes.size(), 3u);
  EXPECT_FALSE(r.IsRoutineRunning("tick"));

  r.StartRoutine("tick", r.Forever());
  obj.SetActive(false);  // switching the object off ends its routines
  obj.SetActive(true);
  engine.RunFrames(3);
  EXPECT_EQ(r.notes.size(), 3u);

  r.StartRoutine("tick", r.Forever());
  engine.Step();
  engine.Destroy(obj);
  engine.RunFrames(3);
  EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST(Routine, AwaitingARoutineRunsItAsAChild) {
  Engine engine;
  auto& r = engine.CreateObject("R").AddComponent<Runner>();
  r.StartRoutine(r.Outer());
  engine.RunFrames(1);
  EXPECT_TRUE(r.notes.empty());
  engine.RunFrames(2);
  EXPECT_EQ(r.notes, (std::vector<std::string>{"frames", "outer"}));
}
