/*
 * Feeds pointer events to an Input and checks the pressed, released and held state that one frame
 * shows. The first tests call Apply and BeginFrame by hand, so they choose where a frame ends. The
 * fixture tests leave that to Engine::Step, with a ScriptedPointer feeding the Input of a
 * DeviceModule. In both, the state has to be read after a frame's events and before the next frame
 * begins, because press and release last for a single frame.
 */
#include "engine/device/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/device/DeviceModule.h"
#include "engine/device/ScriptedPointer.h"

namespace shardshot {
namespace {

using Kind = PointerEvent::Kind;

// The values of expected are, in order: position, pressed, released, held.
struct InputCase {
  std::string name;
  std::vector<PointerEvent> events;  // all within one frame
  PrimaryPointer expected;
  std::vector<Kind> observed;  // the changes an observer is handed: those that took effect
};

TEST(InputTest, OneFrameOfEventsGivesThePointerState) {
  const std::vector<InputCase> cases = {
      {"press", {{Kind::Down, {10, 20}}}, {{10, 20}, true, false, true}, {Kind::Down}},
      {"press and release in one frame", {{Kind::Down, {10, 20}}, {Kind::Up, {12, 22}}}, {{12, 22}, true, true, false},
       {Kind::Down, Kind::Up}},
      {"a second press while held is ignored", {{Kind::Down, {1, 1}}, {Kind::Down, {50, 50}}}, {{1, 1}, true, false, true},
       {Kind::Down}},
      {"a release while up is ignored", {{Kind::Up, {5, 5}}}, {{0, 0}, false, false, false}, {}},
      {"a hover move only moves", {{Kind::Move, {7, 8}}}, {{7, 8}, false, false, false}, {Kind::Move}},
      {"press, drag", {{Kind::Down, {0, 0}}, {Kind::Move, {30, 40}}}, {{30, 40}, true, false, true},
       {Kind::Down, Kind::Move}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Input input;
    std::vector<Kind> observed;
    // The observer is set before the first event, so a change reported by Apply cannot be missed.
    input.SetObserver([&](const PointerEvent& e) { observed.push_back(e.kind); });
    input.BeginFrame();
    for (const auto& e : c.events) input.Apply(e);
    // An ignored event must leave no trace here either: two presses in a row give one Down.
    EXPECT_EQ(observed, c.observed);
    const PrimaryPointer& p = input.Pointer();
    EXPECT_EQ(p.position, c.expected.position);
    EXPECT_EQ(p.pressed, c.expected.pressed);
    EXPECT_EQ(p.released, c.expected.released);
    EXPECT_EQ(p.held, c.expected.held);
  }
}

TEST(InputTest, TheNextFrameForgetsPressAndReleaseButKeepsHoldAndPosition) {
  Input input;
  input.Apply({Kind::Down, {3, 4}});
  input.BeginFrame();
  EXPECT_FALSE(input.Pointer().pressed);
  EXPECT_TRUE(input.Pointer().held);
  input.Apply({Kind::Up, {6, 7}});
  input.BeginFrame();
  EXPECT_FALSE(input.Pointer().released);
  EXPECT_FALSE(input.Pointer().held);
  EXPECT_EQ(input.Pointer().position, Vec2(6, 7));
}

TEST(InputTest, CurrentIsTheRunningEnginesDeviceInput) {
  Engine engine;
  EXPECT_EQ(Input::Current().ScreenSize(), Vec2(720, 1280));  // no device: the unfed default
  auto device = std::make_unique<DeviceModule>(1080, 1920);
  // The raw pointer is taken before the move, since device is null afterwards.
  DeviceModule* d = device.get();
  engine.AddModule(std::move(device));
  EXPECT_EQ(&Input::Current(), &d->GetInput());
  EXPECT_EQ(Input::Of(engine).ScreenSize(), Vec2(1080, 1920));
}

// A scripted pointer feeds the device module's input one script frame per engine frame.
class ScriptedPointerTest : public ::testing::Test {
 protected:
  // The Input's address is taken while device still owns the module; the engine owns it from
  // AddModule on.
  ScriptedPointerTest() {
    auto device = std::make_unique<DeviceModule>();
    input = &device->GetInput();
    device->AddPointerSource(script);
    engine.AddModule(std::move(device));
  }
  // Steps one frame and returns (pressed, released, held) as a short string.
  std::string Frame() {
    // The state stays readable after Step, until the next Step begins another frame.
    engine.Step();
    const PrimaryPointer& p = input->Pointer();
    return std::string(p.pressed ? "P" : "-") + (p.released ? "R" : "-") + (p.held ? "H" : "-");
  }

  Engine engine;
  // Shared with the module, so a test can queue more script after the module has moved into the
  // engine.
  std::shared_ptr<ScriptedPointer> script = std::make_shared<ScriptedPointer>();
  Input* input = nullptr;
};

TEST_F(ScriptedPointerTest, TapPressesOneFrameAndReleasesTheNext) {
  script->Tap({100, 200});
  EXPECT_EQ(Frame(), "P-H");
  EXPECT_EQ(Frame(), "-R-");
  EXPECT_EQ(input->Pointer().position, Vec2(100, 200));
  EXPECT_TRUE(script->Idle());
  EXPECT_EQ(Frame(), "---");
}

TEST_F(ScriptedPointerTest, PressAndReleaseWithoutWaitArriveInTheSameFrame) {
  script->Press({5, 5});
  script->Release();
  EXPECT_EQ(Frame(), "PR-");
}

TEST_F(ScriptedPointerTest, DragMovesInStepsAndReleasesAtTheEnd) {
  // Four steps over (40, 80) are (10, 20) each. The press takes the first frame, so the fifth
  // shows the end position together with the release.
  script->Drag({0, 0}, {40, 80}, 4);
  EXPECT_EQ(Frame(), "P-H");
  EXPECT_EQ(Frame(), "--H");
  EXPECT_EQ(input->Pointer().position, Vec2(10, 20));
  Frame();
  Frame();
  EXPECT_EQ(Frame(), "-R-");
  EXPECT_EQ(input->Pointer().position, Vec2(40, 80));
}

TEST_F(ScriptedPointerTest, WaitHoldsLaterChangesBack) {
  // The two waited frames pass without a change, and the press arrives in the third.
  script->Wait(2);
  script->Press({1, 2});
  EXPECT_EQ(Frame(), "---");
  EXPECT_EQ(Frame(), "---");
  EXPECT_EQ(Frame(), "P-H");
}

}  // namespace
}  // namespace shardshot
