// The animation state machine: transitions on triggers, bools, floats and exit times, speed,
// jumping to states, start offsets, crossfades, layers, clip events and faulty content.
#include <gtest/gtest.h>

#include <functional>

#include "AnimContent.h"
#include "engine/anim/AnimClipPlayer.h"
#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace shardshot;

namespace {

// Counts the operations that clip events call on its object.
class EventReceiver : public Component {
  SHARDSHOT_COMPONENT(EventReceiver)
 public:
  // Calls stay in order of arrival, each with the argument it carried, so a test can check both
  // how often and with what an operation was called.
  std::vector<std::pair<std::string, MessageArg>> calls;
  void Awake() override {
    // The offered names must match the "function" names in the clips below; an event whose name
    // nobody offers ends up in the log instead.
    for (const char* op : {"Step", "Bang", "End"})
      Offer(op, [this, op](const MessageArg& a) { calls.emplace_back(op, a); });
  }
  int Count(const std::string& op) const {
    int n = 0;
    for (const auto& c : calls) n += c.first == op;
    return n;
  }
};

// SetUp writes the clips and the "Test" controller, and Make then builds a rig that uses them.
// Tests drive the controller by calling Evaluate with a chosen step, so the clip time is known at
// each check. The exception is the test of update modes, which runs whole engine frames.
class AnimControllerTest : public test::AnimContent {
 protected:
  void SetUp() override {
    AnimContent::SetUp();
    // "Arm" moves along x during Idle and along y during Shoot, so the pose tells the clip time.
    Clip("t/Idle", R"({ "channels": [ { "path": "Arm", "position": [[0, [0, 0, 0]], [1, [1, 0, 0]]] } ] })");
    // Bang lies in the middle of the half-second clip and End exactly on its last instant, which
    // covers the edge case of an event at the very end.
    Clip("t/Shoot", R"({ "length": 0.5,
      "channels": [ { "path": "Arm", "position": [[0, [0, 0, 0]], [0.5, [0, 1, 0]]] } ],
      "events": [ { "time": 0.25, "function": "Bang" }, { "time": 0.5, "function": "End" } ] })");
    // The event's integer 7 is there to be checked on arrival, which shows that the argument
    // travels with the call.
    Clip("t/Walk", R"({ "length": 1,
      "channels": [ { "path": "Arm", "rotation": [[0, [0, 0, 0]], [0.5, [90, 0, 0]], [1, [0, 0, 0]]] } ],
      "events": [ { "time": 0.25, "function": "Step", "int": 7 } ] })");
    // The roll is a constant 90 degrees, so the measured angle gives the blend weight directly: 45
    // degrees means one half. The alpha ramp adds the clip time as a plain number.
    Clip("t/Wave", R"({ "channels": [ { "path": "Arm", "rotation": [[0, [0, 0, 90]], [1, [0, 0, 90]]] },
                                     { "float": "alpha", "keys": [[0, 0], [1, 1]] } ] })");
    // The order of the transitions matters where several could fire from one state. Loop, Double
    // and Hold have no transition of their own and leave only through Any on Stop, so a test can
    // stay in them as long as it likes. Loop and Hold repeat the clips of Walk and Shoot for that
    // purpose.
    Controller("Test", R"({
      "parameters": [ { "name": "Shoot", "type": "Trigger" }, { "name": "Stop", "type": "Trigger" },
                      { "name": "Run", "type": "Bool" }, { "name": "Speed", "type": "Float" },
                      { "name": "Offset", "type": "Float" } ],
      "layers": [ { "name": "Base", "defaultState": "Idle",
        "states": [ { "name": "Idle", "clip": "t/Idle" },
                    { "name": "Shoot", "clip": "t/Shoot", "loop": false },
                    { "name": "Walk", "clip": "t/Walk", "offsetParameter": "Offset" },
                    { "name": "Run", "clip": "t/Walk", "speed": 2 },
                    { "name": "Blink", "clip": "t/Idle" },
                    { "name": "Fade", "clip": "t/Wave" },
                    { "name": "Rest" },
                    { "name": "Loop", "clip": "t/Walk" },
                    { "name": "Double", "clip": "t/Walk", "speed": 2 },
                    { "name": "Hold", "clip": "t/Shoot", "loop": false } ],
        "transitions": [
          { "from": "Any", "to": "Rest", "conditions": [ { "parameter": "Stop" } ] },
          { "from": "Idle", "to": "Shoot", "conditions": [ { "parameter": "Shoot" } ] },
          { "from": "Shoot", "to": "Idle", "exitTime": 1 },
          { "from": "Idle", "to": "Walk", "conditions": [ { "parameter": "Speed", "mode": "Greater", "threshold": 0.1 } ] },
          { "from": "Walk", "to": "Idle", "conditions": [ { "parameter": "Speed", "mode": "Less", "threshold": 0.1 } ] },
          { "from": "Walk", "to": "Run", "conditions": [ { "parameter": "Run" } ] },
          { "from": "Run", "to": "Walk", "conditions": [ { "parameter": "Run", "mode": "IfNot" } ] },
          { "from": "Blink", "to": "Idle", "exitTime": 0.5 },
          { "from": "Rest", "to": "Fade", "conditions": [ { "parameter": "Shoot" } ], "duration": 0.5 } ] } ] })");
  }

  // Builds a new rig on every call, with the receiver on the same object as the controller and
  // "Arm" as a child, where the clips' path finds it. The members arm and receiver then refer to
  // the newest rig only; earlier rigs stay in the engine.
  AnimController& Make(const std::string& controller = "Test") {
    SceneObject& o = engine.CreateObject("Rig");
    arm = &engine.CreateObject("Arm", &o.GetTransform()).GetTransform();
    receiver = &o.AddComponent<EventReceiver>();
    auto& a = o.AddComponent<AnimController>();
    a.SetController(controller);
    return a;
  }

  // Owns the objects that arm and receiver point into, so those pointers must not be used beyond
  // it.
  Engine engine;
  Transform* arm = nullptr;
  EventReceiver* receiver = nullptr;
};

TEST_F(AnimControllerTest, ATriggerIsConsumedOnceByTheTransitionItFires) {
  AnimController& a = Make();
  a.Evaluate(0.1f);
  EXPECT_TRUE(a.IsInState("Idle"));
  a.SetTrigger("Shoot");
  EXPECT_TRUE(a.IsTriggerSet(AnimController::StringToHash("Shoot")));
  a.Evaluate(0.1f);
  EXPECT_TRUE(a.IsInState("Shoot"));
  EXPECT_FALSE(a.IsTriggerSet(AnimController::StringToHash("Shoot")));
  // Shoot lasts 0.5 s, so it is still running here, whether or not the 0.1 s step that entered it
  // counts toward its time; the next 0.3 s passes the end in either case.
  a.Evaluate(0.3f);
  EXPECT_TRUE(a.IsInState("Shoot"));
  a.Evaluate(0.3f);  // past the end: the exit-time transition returns to Idle
  EXPECT_TRUE(a.IsInState("Idle"));
  // Two seconds are two full passes of Idle, enough for a leftover trigger to show itself.
  for (int i = 0; i < 20; ++i) a.Evaluate(0.1f);
  EXPECT_TRUE(a.IsInState("Idle")) << "a consumed trigger must not fire again";

  // A trigger that no transition of the current state tests waits until one does.
  a.SetFloat("Speed", 1);
  a.Evaluate(0.1f);
  ASSERT_TRUE(a.IsInState("Walk"));
  a.SetTrigger(AnimController::StringToHash("Shoot"));
  a.Evaluate(0.1f);
  EXPECT_TRUE(a.IsInState("Walk"));
  a.SetFloat("Speed", 0);
  // One Evaluate takes one transition: this step goes from Walk to Idle, and the waiting trigger
  // is used only by the next one.
  a.Evaluate(0.1f);
  EXPECT_TRUE(a.IsInState("Idle"));
  a.Evaluate(0.1f);
  EXPECT_TRUE(a.IsInState("Shoot"));
}

TEST_F(AnimControllerTest, ExitTimesFireWhenTheNormalisedTimeReachesThem) {
  struct Case {
    float exitTime;
    // An exit time of 0 is expected to fire at the end of the first pass, after 4 quarters, not at
    // once. Above 1 it counts passes: 1.5 is reached after 6 quarters. Quarters add up exactly in
    // floating point, so no step is lost to rounding.
    int stepsToLeave;  // steps of a quarter clip
  };
  for (Case c : {Case{0.5f, 2}, Case{0.0f, 4}, Case{0.75f, 3}, Case{1.5f, 6}}) {
    Controller("Exit", R"({ "layers": [ { "defaultState": "Blink",
      "states": [ { "name": "Blink", "clip": "t/Idle" }, { "name": "Idle", "clip": "t/Idle" } ],
      "transitions": [ { "from": "Blink", "to": "Idle", "exitTime": )" + std::to_string(c.exitTime) + " } ] } ] }");
    // Each round defines "Exit" anew under the same name, so the definition cached by the round
    // before has to go before Make loads it.
    AnimLibrary::ClearCache();
    AnimController& a = Make("Exit");
    int steps = 0;
    // The limit ends the loop when the transition never fires; 20 steps then fail the comparison,
    // as the largest expected count is 6.
    while (a.IsInState("Blink") && steps < 20) {
      a.Evaluate(0.25f);
      ++steps;
    }
    EXPECT_EQ(steps, c.stepsToLeave) << "exit time " << c.exitTime;
  }
}

TEST_F(AnimControllerTest, BoolAndFloatConditionsChooseTheState) {
  struct Step {
    std::function<void(AnimController&)> set;
    const char* expected;
  };
  // All rows act on one controller and build on each other, so their order matters. The row that
  // sets nothing reaches Run because the first row's bool is still true and Walk is now the
  // current state.
  const std::vector<Step> steps = {
      {[](AnimController& a) { a.SetBool("Run", true); }, "Idle"},  // Run is only tested from Walk
      {[](AnimController& a) { a.SetFloat("Speed", 0.1f); }, "Idle"},  // Greater is strict
      {[](AnimController& a) { a.SetFloat("Speed", 0.5f); }, "Walk"},
      {[](AnimController& a) {}, "Run"},
      {[](AnimController& a) { a.SetBool("Run", false); }, "Walk"},
      {[](AnimController& a) { a.SetFloat("Speed", 0.1f); }, "Walk"},  // Less is strict
      {[](AnimController& a) { a.SetFloat("Speed", 0.05f); }, "Idle"},
  };
  AnimController& a = Make();
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].set(a);
    a.Evaluate(0.05f);
    EXPECT_EQ(a.CurrentStateName(), steps[i].expected) << "step " << i;
  }
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.05f);
  // Bools are read here by hash although they were written by name; both must reach the same
  // parameter.
  EXPECT_FALSE(a.GetBool(AnimController::StringToHash("Run")));
}

TEST_F(AnimControllerTest, SpeedZeroFreezesPoseTimeEventsAndExitTimes) {
  AnimController& a = Make();
  a.Evaluate(0.3f);
  // Idle moves the arm one unit in one second, so x equals the clip time in seconds.
  float x = arm->LocalPosition().x;
  EXPECT_NEAR(x, 0.3f, 1e-5f);
  a.SetSpeed(0);
  for (int i = 0; i < 10; ++i) a.Evaluate(0.1f);
  EXPECT_FLOAT_EQ(arm->LocalPosition().x, x);
  EXPECT_NEAR(a.NormalizedTime(), 0.3f, 1e-5f);

  // Play still changes the state at speed 0; only the passing of time is frozen.
  a.Play("Shoot");
  // One second is twice the length of Shoot, so without the freeze both Bang and the exit to Idle
  // would have happened.
  for (int i = 0; i < 10; ++i) a.Evaluate(0.1f);
  EXPECT_TRUE(a.IsInState("Shoot"));
  EXPECT_EQ(receiver->Count("Bang"), 0);
  a.SetSpeed(1);
  // The same second at normal speed passes Bang at 0.25 s and the exit at 0.5 s. The count was 0
  // before, so the single Bang belongs to this loop.
  for (int i = 0; i < 10; ++i) a.Evaluate(0.1f);
  EXPECT_TRUE(a.IsInState("Idle"));
  EXPECT_EQ(receiver->Count("Bang"), 1);
}

TEST_F(AnimControllerTest, PlayJumpsStraightToAStateAndKeepsACurrentOnesTime) {
  AnimController& a = Make();
  // The arguments are the state, the layer and the normalised start time, so this starts half way
  // through the clip.
  a.Play("Loop", 0, 0.5f);
  EXPECT_TRUE(a.IsInState("Loop"));
  EXPECT_FALSE(a.IsInState("Idle"));
  EXPECT_NEAR(a.NormalizedTime(), 0.5f, 1e-6f);
  a.Evaluate(0.25f);
  a.Play("Loop");  // already current: keeps going
  EXPECT_NEAR(a.NormalizedTime(), 0.75f, 1e-5f);
  // Double uses the same clip as Loop but starts at 0: the time belongs to the state, not to the
  // clip.
  a.Play(AnimController::StringToHash("Double"));
  EXPECT_EQ(a.CurrentStateName(), "Double");
  EXPECT_NEAR(a.NormalizedTime(), 0.0f, 1e-6f);
  // 0.25 s at speed 2 covers 0.5 s of a one-second clip.
  a.Evaluate(0.25f);
  EXPECT_NEAR(a.NormalizedTime(), 0.5f, 1e-5f) << "Double plays its clip at twice the speed";

  LogCapture log;
  // An unknown name leaves the current state alone and is logged.
  a.Play("Dance");
  EXPECT_TRUE(a.IsInState("Double"));
  EXPECT_TRUE(log.Contains("no state 'Dance'"));
}

TEST_F(AnimControllerTest, TheOffsetFloatSetsWhereAStateStarts) {
  struct Case {
    float offset;
    float start;
  };
  // An offset beyond one pass wraps round: 1.75 drops the whole pass and starts at 0.75.
  for (Case c : {Case{0, 0}, Case{0.25f, 0.25f}, Case{1.75f, 0.75f}}) {
    AnimController& a = Make();
    a.SetFloat("Offset", c.offset);
    a.Play("Walk");
    EXPECT_NEAR(a.NormalizedTime(), c.start, 1e-5f) << "offset " << c.offset;
    // Back to Idle without a transition, so that the second half can enter Walk through one.
    a.Play("Idle");
    a.SetFloat("Speed", 1);
    // A step of zero still tests the transitions but adds no time, so the start time can be read
    // unchanged.
    a.Evaluate(0);  // the transition into Walk starts there too
    EXPECT_TRUE(a.IsInState("Walk"));
    EXPECT_NEAR(a.NormalizedTime(), c.start, 1e-5f) << "offset " << c.offset;
  }
}

TEST_F(AnimControllerTest, AClipEventFiresOncePerPassOfTheClip) {
  struct Case {
    float step;
    int steps;
    int passes;
  };
  // Small steps, steps that land exactly on the event, and one step spanning two passes.
  for (Case c : {Case{0.1f, 30, 3}, Case{0.25f, 12, 3}, Case{2.0f, 1, 2}, Case{0.05f, 4, 0}}) {
    // A new rig brings a new receiver, so each row counts from zero.
    AnimController& a = Make();
    // Loop has no transition that could fire here, so the clip runs on for all the steps. The rows
    // cover 3 s, 3 s, 2 s and 0.2 s, and the last one stops short of the event at 0.25 s.
    a.Play("Loop", 0, 0);
    for (int i = 0; i < c.steps; ++i) a.Evaluate(c.step);
    EXPECT_EQ(receiver->Count("Step"), c.passes) << "steps of " << c.step;
    // The last row expects no call at all, and reading the first element of an empty vector is
    // undefined.
    if (!receiver->calls.empty()) {
      // std::get throws when the argument holds another type, so this checks the type as well as
      // the value.
      EXPECT_EQ(std::get<int>(receiver->calls[0].second), 7);
    }
  }

  // A clip that does not loop fires each event once, the one at its very end included.
  AnimController& a = Make();
  a.Play("Shoot");
  // 0.6 s runs past the end at 0.5 s, where End and the exit to Idle fall together; leaving the
  // state must not swallow the event.
  for (int i = 0; i < 12; ++i) a.Evaluate(0.05f);
  EXPECT_EQ(receiver->Count("Bang"), 1);
  EXPECT_EQ(receiver->Count("End"), 1);
}

TEST_F(AnimControllerTest, EventsWithoutAReceiverAreLogged) {
  AnimController& a = Make();
  receiver->SetEnabled(false);
  // The member receiver must not be used after this, as its component has been taken off the
  // object.
  a.Object().RemoveComponent(*receiver);
  LogCapture log;
  a.Play("Walk", 0, 0);
  // The step crosses the event at 0.25 s. Speed is still 0, so the transition from Walk back to
  // Idle can fire too, and the event must be reported all the same.
  a.Evaluate(0.5f);
  EXPECT_TRUE(log.Contains("'Step'"));
  EXPECT_TRUE(log.Contains("no receiver"));
}

TEST_F(AnimControllerTest, ACrossfadeBlendsAndKeepsTheStateItLeavesCurrent) {
  AnimController& a = Make();
  a.SetTrigger("Stop");
  // The transition from Any has no duration, so a step of zero is enough to complete it.
  a.Evaluate(0);
  ASSERT_TRUE(a.IsInState("Rest"));
  EXPECT_NEAR(arm->LocalPosition().x, 0, 1e-6f) << "a state without a clip shows the rest pose";
  a.SetTrigger("Shoot");
  // Starts the half-second fade without using up any of it, so that the next 0.25 s is exactly
  // half.
  a.Evaluate(0);
  EXPECT_TRUE(a.IsInTransition());
  a.Evaluate(0.25f);
  EXPECT_TRUE(a.IsInState("Rest"));
  EXPECT_EQ(a.NextStateName(), "Fade");
  // Half way from the rest pose to a 90 degree roll, and half way up the alpha channel's ramp.
  EXPECT_NEAR(math::EulerAngles(arm->LocalRotation()).z, 45, 0.5f);
  // Fade's clip has run 0.25 s and gives 0.25, and at a blend weight of one half that counts as
  // 0.125, because Rest adds nothing.
  EXPECT_NEAR(a.Value("alpha"), 0.125f, 1e-4f);
  // The second 0.25 s completes the duration of 0.5 s, and only now does Fade become the current
  // state.
  a.Evaluate(0.25f);
  EXPECT_TRUE(a.IsInState("Fade"));
  EXPECT_FALSE(a.IsInTransition());
  // A value that is not animated returns the fallback passed in.
  EXPECT_EQ(a.Value("missing", 3), 3);
}

TEST_F(AnimControllerTest, LaterLayersOverrideOnlyWhatTheyAnimate) {
  // No layer names a default state here; each is expected to start in the one state it has.
  Controller("Layers", R"({ "layers": [
    { "name": "Base", "states": [ { "name": "Idle", "clip": "t/Idle" } ] },
    { "name": "Upper", "weight": 0.5, "states": [ { "name": "Wave", "clip": "t/Wave" } ] } ] })");
  AnimController& a = Make("Layers");
  a.Evaluate(0.5f);
  // Wave has no position channel, so the base layer's position comes through in full instead of
  // being halved by the upper layer's weight.
  EXPECT_NEAR(arm->LocalPosition().x, 0.5f, 1e-5f);
  // The base layer leaves the rotation at rest, and half the weight of a 90 degree roll makes 45.
  EXPECT_NEAR(math::EulerAngles(arm->LocalRotation()).z, 45, 0.5f);
  EXPECT_TRUE(a.IsInState("Idle", 0));
  EXPECT_TRUE(a.IsInState("Wave", 1));
}

TEST_F(AnimControllerTest, ChangingControllerRestoresTheRestPose) {
  AnimController& a = Make();
  // Normalised time 1 is the end of the clip, where the arm is at y = 1. Shoot would leave through
  // its exit time there, while Hold stays.
  a.Play("Hold", 0, 1);
  a.Evaluate(0);
  EXPECT_NEAR(arm->LocalPosition().y, 1, 1e-5f);
  // Setting the same controller again also counts as a change. No Evaluate follows, so
  // SetController itself has to put the arm back.
  a.SetController("Test");
  EXPECT_EQ(arm->LocalPosition(), Vec3(0, 0, 0));
  EXPECT_TRUE(a.IsInState("Idle"));
}

TEST_F(AnimControllerTest, AnUnknownParameterIsReportedOnce) {
  AnimController& a = Make();
  LogCapture log;
  a.SetTrigger("Jump");
  a.SetTrigger("Jump");
  // A different setter with the same unknown name must not produce a second message either.
  a.SetBool("Jump", true);
  EXPECT_EQ(log.Count("no parameter 'Jump'"), 1);
}

// A win screen hides its no-thanks button before the button was ever shown, and may tell its
// controller to hide then.
TEST_F(AnimControllerTest, AnObjectNeverActiveYetTakesItsParametersWhenShown) {
  SceneObject& o = engine.CreateObject("Button");
  // Deactivated before the controller is added, so that the component has not woken up when its
  // parameters are set.
  o.SetActive(false);
  arm = &engine.CreateObject("Arm", &o.GetTransform()).GetTransform();
  auto& a = o.AddComponent<AnimController>();
  a.controller = "Test";
  LogCapture log;
  a.SetTrigger(AnimController::StringToHash("Shoot"));
  a.SetFloat("Speed", 0.5f);
  // The text after the check is evaluated only when the check fails, so front() is not called on
  // an empty log.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
  EXPECT_TRUE(a.IsTriggerSet(AnimController::StringToHash("Shoot")));
  o.SetActive(true);
  EXPECT_TRUE(a.IsTriggerSet(AnimController::StringToHash("Shoot"))) << "waking up keeps what was set";
  // Both the trigger and Speed above 0.1 would lead out of Idle. Shoot wins because its transition
  // is listed before the one to Walk.
  a.Evaluate(0.1f);
  EXPECT_TRUE(a.IsInState("Shoot"));
  EXPECT_EQ(a.GetFloat("Speed"), 0.5f);

  // A definition that cannot be loaded is reported once, by its name (long enough to live
  // outside the string's own storage), not at every parameter nor again when shown.
  SceneObject& broken = engine.CreateObject("Broken");
  broken.SetActive(false);
  auto& b = broken.AddComponent<AnimController>();
  b.controller = "NoSuchControllerAnywhere";
  b.SetTrigger("Shoot");
  b.SetTrigger("Shoot");
  // Waking is the third occasion to report the failed load, after the two triggers.
  broken.SetActive(true);
  EXPECT_EQ(log.Count("controller 'NoSuchControllerAnywhere' could not be loaded"), 1);
}

TEST_F(AnimControllerTest, RunsInTheFrameWithGameOrRealTime) {
  AnimController& scaled = Make();
  AnimController& unscaled = Make();
  unscaled.updateMode = AnimUpdateMode::UnscaledTime;
  engine.GetTime().timeScale = 0;
  // 30 frames at 60 per second are half a second of real time, which is half of the one-second
  // Idle clip. The tolerance of 0.02 allows about one frame.
  engine.RunFrames(30);
  EXPECT_NEAR(scaled.NormalizedTime(), 0, 1e-6f);
  EXPECT_NEAR(unscaled.NormalizedTime(), 0.5f, 0.02f);
}

struct FaultCase {
  const char* name;
  const char* json;
  const char* message;
};
// GoogleTest finds this by the argument's type and prints the name of a case; otherwise it would
// print the raw bytes of the struct.
void PrintTo(const FaultCase& f, std::ostream* out) { *out << f.name; }

class AnimControllerFaults : public test::AnimContent, public testing::WithParamInterface<FaultCase> {};

TEST_P(AnimControllerFaults, NameTheFileThePlaceAndTheFault) {
  // The case with the unknown target plays this clip, so it has to exist for the target to be the
  // only fault.
  Clip("t/Idle", R"({ "channels": [ { "path": "Arm", "position": [[0, [0, 0, 0]], [1, [1, 0, 0]]] } ] })");
  Controller("Bad", GetParam().json);
  LogCapture log;
  EXPECT_FALSE(AnimLibrary::Controller("Bad"));
  // The message starts with the file, followed by the place as a path with indices from zero, then
  // the fault.
  std::string expected = resources->FileName("anim/controllers/Bad") + ": " + GetParam().message;
  EXPECT_TRUE(log.Contains(expected)) << "wanted: " << expected << "\nlog:\n"
                                      << (log.Lines().empty() ? "" : log.Lines()[0].text);
  EXPECT_FALSE(AnimLibrary::Controller("Bad"));  // cached: reported once
  EXPECT_EQ(log.Count(expected), 1);
}

// The last argument turns each case's name into part of the test's name, so the names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Content, AnimControllerFaults,
    testing::Values(
        FaultCase{"UnknownTarget", R"({ "layers": [ { "states": [ { "name": "A", "clip": "t/Idle" } ],
          "transitions": [ { "from": "A", "to": "B", "exitTime": 1 } ] } ] })",
                  "layers[0].transitions[0].to: no state named 'B' in this layer"},
        FaultCase{"MissingClip", R"({ "layers": [ { "states": [ { "name": "A", "clip": "t/Nope" } ] } ] })",
                  "layers[0].states[0].clip: clip 't/Nope' could not be loaded"},
        FaultCase{"WrongMode", R"({ "parameters": [ { "name": "Run", "type": "Bool" } ],
          "layers": [ { "states": [ { "name": "A" }, { "name": "B" } ],
          "transitions": [ { "from": "A", "to": "B", "conditions": [ { "parameter": "Run", "mode": "Greater" } ] } ] } ] })",
                  "layers[0].transitions[0].conditions[0].mode: mode Greater does not suit the Bool 'Run'"},
        FaultCase{"UnknownParameter", R"({ "layers": [ { "states": [ { "name": "A" }, { "name": "B" } ],
          "transitions": [ { "from": "A", "to": "B", "conditions": [ { "parameter": "Jump" } ] } ] } ] })",
                  "layers[0].transitions[0].conditions[0].parameter: no parameter named 'Jump'"},
        FaultCase{"TwiceNamed", R"({ "layers": [ { "states": [ { "name": "A" }, { "name": "A" } ] } ] })",
                  "layers[0].states[1].name: state 'A' is declared twice"},
        FaultCase{"NeverFires", R"({ "layers": [ { "states": [ { "name": "A" }, { "name": "B" } ],
          "transitions": [ { "from": "A", "to": "B" } ] } ] })",
                  "layers[0].transitions[0]: a transition needs conditions or an exit time"},
        FaultCase{"BadType", R"({ "parameters": [ { "name": "X", "type": "Int" } ], "layers": [ { "states": [ { "name": "A" } ] } ] })",
                  "parameters[0].type: 'Int' is not one of Trigger, Bool, Float"},
        FaultCase{"NoLayers", R"({ "layers": [] })", "layers: a controller needs at least one layer"}),
    [](const testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

struct ClipFault {
  const char* name;
  const char* json;
  const char* message;
};
void PrintTo(const ClipFault& f, std::ostream* out) { *out << f.name; }

class AnimClipFaults : public test::AnimContent, public testing::WithParamInterface<ClipFault> {};

TEST_P(AnimClipFaults, NameTheFileThePlaceAndTheFault) {
  Clip("t/Bad", GetParam().json);
  LogCapture log;
  EXPECT_FALSE(AnimLibrary::Clip("t/Bad"));
  std::string expected = resources->FileName("anim/clips/t/Bad") + ": " + GetParam().message;
  EXPECT_TRUE(log.Contains(expected)) << "wanted: " << expected << "\nlog:\n"
                                      << (log.Lines().empty() ? "" : log.Lines()[0].text);
}

// Each case is meant to break one rule. NoLength has its only key at time 0, so no length can be
// derived from the keys. An empty channel list and one left out must give the same message, even
// when the clip has a length and an event.
INSTANTIATE_TEST_SUITE_P(
    Content, AnimClipFaults,
    testing::Values(
        ClipFault{"KeysOutOfOrder", R"({ "channels": [ { "path": "A", "position": [[0.5, [0,0,0]], [0.2, [1,0,0]]] } ] })",
                  "channels[0].position[1]: key times must increase"},
        ClipFault{"TwoProperties", R"({ "channels": [ { "path": "A", "position": [[0, [0,0,0]]], "scale": [[0, [1,1,1]]] } ] })",
                  "channels[0]: a channel needs exactly one of position, rotation, scale or float"},
        ClipFault{"ShortVector", R"({ "channels": [ { "path": "A", "rotation": [[0, [0, 0]], [1, [0, 0, 0]]] } ] })",
                  "channels[0].rotation[0]: bad key value"},
        ClipFault{"EventPastTheEnd", R"({ "length": 1, "events": [ { "time": 2, "function": "Shake" } ] })",
                  "events[0].time: the event lies outside the clip"},
        ClipFault{"TwoArguments", R"({ "length": 1, "events": [ { "time": 0, "function": "Say", "int": 1, "string": "a" } ] })",
                  "events[0]: an event carries at most one argument"},
        ClipFault{"NoLength", R"({ "channels": [ { "path": "A", "float": "alpha", "keys": [[0, 1]] } ] })",
                  "length: the clip has no length: give \"length\" or keys after time 0"},
        ClipFault{"NoChannels", R"({ "length": 1, "channels": [] })", "channels: the clip has no channel"},
        ClipFault{"ChannelsLeftOut", R"({ "length": 1, "events": [ { "time": 0.5, "function": "Bang" } ] })",
                  "channels: the clip has no channel"}),
    [](const testing::TestParamInfo<ClipFault>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

class AnimClipPlayerTest : public test::AnimContent {};

TEST_F(AnimClipPlayerTest, PlaysItsClipOnceFiringItsEventsAndHoldsTheLastPose) {
  Clip("leg/Kick", R"({ "length": 0.5,
    "channels": [ { "path": "Foot", "position": [[0, [0, 0, 0]], [0.5, [0, 0, 2]]] } ],
    "events": [ { "time": 0.3, "function": "Bang" } ] })");
  Engine engine;
  SceneObject& leg = engine.CreateObject("Leg");
  Transform& foot = engine.CreateObject("Foot", &leg.GetTransform()).GetTransform();
  auto& receiver = leg.AddComponent<EventReceiver>();
  auto& player = leg.AddComponent<AnimClipPlayer>();
  player.clip = "leg/Kick";
  // The clip's name is set only after the component was added, so Awake is called by hand to have
  // the clip at hand for the check below.
  player.Awake();
  ASSERT_TRUE(player.Clip());
  engine.RunFrames(10);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(foot.LocalPosition(), Vec3(0)) << "nothing plays until asked";

  player.Play();
  engine.RunFrames(12);  // 0.2 s
  EXPECT_TRUE(player.IsPlaying());
  // 0.2 s of 0.5 s on a path of 2 units gives 0.8. One frame moves the foot by about 0.067, so the
  // tolerance does not hide a frame too many or too few.
  EXPECT_NEAR(foot.LocalPosition().z, 0.8f, 0.05f);
  EXPECT_EQ(receiver.Count("Bang"), 0);
  // Now 0.7 s in all, past both the event at 0.3 s and the end at 0.5 s.
  engine.RunFrames(30);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_FLOAT_EQ(foot.LocalPosition().z, 2);
  EXPECT_EQ(receiver.Count("Bang"), 1);

  player.Play();  // again from the start
  engine.RunFrames(30);
  EXPECT_EQ(receiver.Count("Bang"), 2);
}

}  // namespace
