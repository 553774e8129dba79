// Camera trembles: the trigger for each strength on the player camera's parent, the on-demand
// lookup of that camera, and the faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/anim/AnimController.h"
#include "engine/anim/AnimLibrary.h"
#include "engine/core/ContentLocation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "game/services/TremblingManager.h"

using namespace shardshot;
using TremblingType = TremblingManager::TremblingType;

namespace {

// ErrorsSaying compares whole messages, so this has to match the manager's text to the letter.
constexpr const char* kNotFound = "Trembling camera not found!";

// The game's content folder, for the "Camera" animation controller.
class TremblingTest : public testing::Test {
 protected:
  // AnimLibrary's cache is static and outlives a fixture. Clearing it here and in the destructor
  // keeps controllers loaded by one test out of the next.
  TremblingTest() {
    AnimLibrary::ClearCache();
    engine.SetPrefs(&prefs);
  }
  ~TremblingTest() override { AnimLibrary::ClearCache(); }

  /// The player rig: a parent with the camera controller and the tagged camera under it.
  AnimController& CameraRig() {
    SceneObject& rig = engine.CreateObject("CameraRig");
    AnimController& anim = rig.AddComponent<AnimController>();
    anim.SetController("Camera");
    SceneObject& camera = engine.CreateObject("Main Camera", &rig.GetTransform());
    // The manager finds the camera by this tag, not by its name, and then uses the controller on
    // the camera's parent.
    camera.SetTag("PlayerCamera");
    return anim;
  }
  static int ErrorsSaying(const LogCapture& log, const std::string& text) {
    int n = 0;
    for (const LogLine& l : log.Lines())
      if (l.level == LogLevel::Error && l.text == text) ++n;
    return n;
  }

  // Declared first so that the content outlives the engine, whose objects use controllers loaded
  // from it.
  Resources resources{DefaultContentDir()};
  PrefsStore prefs{":memory:"};
  Engine engine;
};

struct TriggerCase {
  TremblingType type;
  int key;
  const char* state;
};

// Follows each strength from the trigger set by the call, through the state it starts, back to
// rest. The cases share one rig, so each also shows that the one before left nothing behind.
TEST_F(TremblingTest, EachStrengthPlaysItsTrembleOnTheCameraParent) {
  const TriggerCase cases[] = {{TremblingType::Light, TremblingManager::TremblingLightKey, "TremblingLight"},
                               {TremblingType::Medium, TremblingManager::TremblingMediumKey, "TremblingMedium"},
                               {TremblingType::Hard, TremblingManager::TremblingHardKey, "TremblingHard"}};
  AnimController& camera = CameraRig();
  TremblingManager& m = TremblingManager::Instance();
  engine.Step();
  LogCapture log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    // The trigger keys are constants that must equal the hash of the name. State and trigger share
    // that name, so renaming one in the controller breaks the match.
    EXPECT_EQ(c.key, AnimController::StringToHash(c.state));
    m.Trembling(c.type);
    // Checked before the step, while the trigger is still waiting to be used. No other may be set,
    // which also proves that the earlier ones were used up.
    for (const auto& other : cases) EXPECT_EQ(camera.IsTriggerSet(other.key), other.key == c.key) << other.state;
    engine.Step();
    // One frame after the trigger the controller may still be blending, so the tremble can be
    // either the current state or the next.
    EXPECT_TRUE(camera.CurrentStateName() == c.state || camera.NextStateName() == c.state)
        << camera.CurrentStateName() << " / " << camera.NextStateName();
    engine.RunFrames(120);  // the tremble ends and the camera is still again
    EXPECT_EQ(camera.CurrentStateName(), "Still");
  }
  EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
}

TEST_F(TremblingTest, ACallBeforeTheFirstFrameFindsTheCamera) {
  AnimController& camera = CameraRig();
  LogCapture log;
  // No Step has run, so the call itself has to look the camera up.
  TremblingManager::Instance().Trembling(TremblingType::Medium);
  EXPECT_TRUE(camera.IsTriggerSet(TremblingManager::TremblingMediumKey));
  EXPECT_EQ(ErrorsSaying(log, kNotFound), 0);
}

TEST_F(TremblingTest, ACameraAddedAfterAFailedCallIsPickedUpByTheNext) {
  TremblingManager& m = TremblingManager::Instance();
  engine.Step();  // the lookup before the first frame finds nothing
  LogCapture log;
  m.Trembling(TremblingType::Hard);
  EXPECT_EQ(ErrorsSaying(log, kNotFound), 1);
  AnimController& camera = CameraRig();
  // There is no step after the rig is added, so the lookup is repeated inside the call. The error
  // count stays at 1.
  m.Trembling(TremblingType::Hard);
  EXPECT_TRUE(camera.IsTriggerSet(TremblingManager::TremblingHardKey));
  EXPECT_EQ(ErrorsSaying(log, kNotFound), 1);
}

TEST_F(TremblingTest, AReplacedCameraIsFoundAgain) {
  AnimController& first = CameraRig();
  TremblingManager& m = TremblingManager::Instance();
  // Gives the manager a frame to find the first camera, so that it has something out of date to
  // replace.
  engine.Step();
  engine.Destroy(first.Object());
  engine.Step();
  AnimController& second = CameraRig();
  m.Trembling(TremblingType::Light);
  EXPECT_TRUE(second.IsTriggerSet(TremblingManager::TremblingLightKey));
}

// Each case breaks one link of the lookup: the tag, the parent, or the place of the controller.
TEST_F(TremblingTest, EveryCallWithoutACameraControllerLogsTheErrorAndDoesNothingElse) {
  enum class Controller { OnParent, OnCamera };
  const struct {
    const char* name;
    bool tagged;
    bool parented;
    Controller controller;
  } cases[] = {{"NoTaggedCamera", false, true, Controller::OnParent},
               {"CameraWithoutParent", true, false, Controller::OnParent},
               {"ControllerOnTheCameraItself", true, true, Controller::OnCamera}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, so neither a camera nor a manager carries over.
    Engine scene;
    SceneObject& rig = scene.CreateObject("CameraRig");
    SceneObject& camera = scene.CreateObject("Main Camera", c.parented ? &rig.GetTransform() : nullptr);
    if (c.tagged) camera.SetTag("PlayerCamera");
    SceneObject& holder = c.controller == Controller::OnParent ? rig : camera;
    AnimController& anim = holder.AddComponent<AnimController>();
    anim.SetController("Camera");
    TremblingManager& m = TremblingManager::Instance();
    scene.Step();
    LogCapture log;
    m.Trembling(TremblingType::Light);
    m.Trembling(TremblingType::Hard);
    // Two calls give two errors: a failure is not silenced after its first report. The line count
    // below rules out any other message.
    EXPECT_EQ(ErrorsSaying(log, kNotFound), 2);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_FALSE(anim.IsTriggerSet(TremblingManager::TremblingLightKey));
  }
}

TEST_F(TremblingTest, AnUnknownStrengthIsAnOutOfRangeErrorNamingIt) {
  AnimController& camera = CameraRig();
  TremblingManager& m = TremblingManager::Instance();
  engine.Step();
  try {
    // 3 matches none of the three strengths, as a wrong number cast from data would.
    m.Trembling(static_cast<TremblingType>(3));
    FAIL() << "an unknown strength was accepted";
  } catch (const std::out_of_range& e) {
    // Caught by hand instead of with EXPECT_THROW, because the message must name the parameter.
    EXPECT_NE(std::string(e.what()).find("tremblingType"), std::string::npos) << e.what();
  }
  // The call must fail before it touches the controller, so no trigger may be left set.
  EXPECT_FALSE(camera.IsTriggerSet(TremblingManager::TremblingLightKey));
  EXPECT_FALSE(camera.IsTriggerSet(TremblingManager::TremblingMediumKey));
  EXPECT_FALSE(camera.IsTriggerSet(TremblingManager::TremblingHardKey));
}

}  // namespace
