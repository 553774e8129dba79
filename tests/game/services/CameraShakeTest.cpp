// The authored camera shake: one trigger on the controller it is given, by call or by message.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimController.h"
#include "engine/anim/AnimControllerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/services/CameraShake.h"

using namespace shardshot;

namespace {

// A controller with only the shake trigger, built in code.
std::shared_ptr<AnimControllerData> ShakeController() {
  // The machine starts in Still and can enter Shake from any state, but only through the trigger.
  // No transition leads out of Shake, so a test can still find it there after a step.
  nlohmann::json j = nlohmann::json::parse(R"({
    "parameters": [{ "name": "CameraShakeTrigger", "type": "Trigger" }],
    "layers": [{
      "name": "Base", "defaultState": "Still",
      "states": [{ "name": "Still" }, { "name": "Shake" }],
      "transitions": [{ "from": "Any", "to": "Shake", "conditions": [{ "parameter": "CameraShakeTrigger" }] }]
    }]
  })");
  ContentErrors errors;
  // The lookup callback returns null for every name; the states here name nothing to look up.
  auto data = AnimControllerData::FromJson(j, "test", errors, [](const std::string&) { return nullptr; });
  EXPECT_TRUE(errors.Empty()) << (errors.Empty() ? "" : errors.Messages()[0]);
  return data;
}

TEST(CameraShake, ShakingSetsTheTriggerOnTheGivenController) {
  Engine engine;
  AnimController& anim = engine.CreateObject("CameraRig").AddComponent<AnimController>();
  anim.SetController(ShakeController());
  CameraShake& shake = engine.CreateObject("Shaker").AddComponent<CameraShake>();
  shake.CamerShakeAnimator = MakeRef(&anim);
  shake.ShakeCamera();
  // Checked before the engine steps: the call itself only sets the trigger, and the controller
  // changes state during the next step.
  EXPECT_TRUE(anim.IsTriggerSet(CameraShake::CameraShakeTriggerKey));
  engine.Step();
  EXPECT_TRUE(anim.IsInState("Shake"));
}

TEST(CameraShake, AnAuthoredEventCanShakeByName) {
  Engine engine;
  SceneObject& rig = engine.CreateObject("CameraRig");
  AnimController& anim = rig.AddComponent<AnimController>();
  anim.SetController(ShakeController());
  rig.AddComponent<CameraShake>().CamerShakeAnimator = MakeRef(&anim);
  // Sent by method name to the object holding the component; the result of 1 shows that one
  // receiver took the message.
  EXPECT_EQ(rig.SendMessage("ShakeCamera"), 1);
  EXPECT_TRUE(anim.IsTriggerSet(CameraShake::CameraShakeTriggerKey));
}

TEST(CameraShake, WithoutAControllerItWarnsAndDoesNothing) {
  Engine engine;
  CameraShake& shake = engine.CreateObject("Shaker").AddComponent<CameraShake>();
  // Capturing starts after the setup, so the single line expected below can only come from
  // ShakeCamera. It must carry the object's name, which tells an author where the controller is
  // not assigned.
  LogCapture log;
  shake.ShakeCamera();
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
  EXPECT_NE(log.Lines()[0].text.find("Shaker"), std::string::npos);
}

}  // namespace
