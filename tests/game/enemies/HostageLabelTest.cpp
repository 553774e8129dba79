// The shipped hostage's HELP! label reads from every distance a hostage stands at in the levels:
// one line never takes less than its share of the screen's height, it floats clear of the
// hostage's head, and close up it keeps its authored size.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/GameSetup.h"
#include "engine/core/ContentLocation.h"
#include "engine/core/Engine.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "engine/device/DeviceModule.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel3D.h"
#include "game/enemies/HostageLabelUc.h"

using namespace shardshot;

namespace {

// A 720x1280 screen, the main camera 1.6 above the origin looking down +z, and the shipped
// hostage on the ground straight ahead.
class HostageLabel : public testing::Test {
 protected:
  HostageLabel() {
    RegisterGameTypes();
    engine = std::make_unique<Engine>();
    engine->SetPrefs(&prefs);
    engine->AddModule(std::make_unique<DeviceModule>(720, 1280));
    engine->AddModule(std::make_unique<PhysicsWorld>());
    SceneObject& cameraObject = engine->CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.GetTransform().SetPosition(Vec3(0, 1.6f, 0));
    camera = &cameraObject.AddComponent<Camera>();
    hostage = &resources.LoadTemplate("props/Hostage")->Instantiate(*engine);
    label = hostage->GetComponentInChildren<TextLabel3D>();
    engine->Step();
  }

  // The label's height and its lower edge on the screen, in pixels (y down).
  float ScreenHeight() const {
    const auto corners = label->WorldCorners(camera->GetTransform().Position());
    return camera->WorldToScreenPoint(corners[3]).y - camera->WorldToScreenPoint(corners[0]).y;
  }
  float ScreenBottom() const {
    return camera->WorldToScreenPoint(label->WorldCorners(camera->GetTransform().Position())[3]).y;
  }

  PrefsStore prefs{":memory:"};
  Resources resources{DefaultContentDir()};
  std::unique_ptr<Engine> engine;
  Camera* camera = nullptr;
  SceneObject* hostage = nullptr;
  TextLabel3D* label = nullptr;
};

TEST_F(HostageLabel, ReadsFromEveryDistanceAndFloatsAboveTheHead) {
  ASSERT_NE(label, nullptr);
  ASSERT_NE(label->GetComponent<HostageLabelUc>(), nullptr);
  const float authored = 0.22f;
  const float least = label->GetComponent<HostageLabelUc>()->screenShare * 1280;
  // From the walk-by to the level's first stop, and beyond.
  for (float distance : {2.5f, 5.0f, 9.0f, 14.0f, 27.0f, 36.0f, 60.0f}) {
    SCOPED_TRACE(distance);
    hostage->GetTransform().SetPosition(Vec3(0, 0, distance));
    engine->Step();
    engine->Step();
    // The head's top (the figure is 1.7 tall) is lower on the screen than the label's lower edge.
    const float headTop = camera->WorldToScreenPoint(Vec3(0, 1.7f, distance)).y;
    EXPECT_LT(ScreenBottom(), headTop) << "clear of the head";
    EXPECT_GE(label->characterSize, authored - 1e-4f) << "never below its authored size";
    // The line height in pixels; the glyph box measured is a little taller than the line.
    EXPECT_GE(ScreenHeight(), least * 0.95f) << "readable";
  }
  // Close up it is the authored size, far away it has grown.
  hostage->GetTransform().SetPosition(Vec3(0, 0, 3));
  engine->Step();
  engine->Step();
  EXPECT_FLOAT_EQ(label->characterSize, authored);
  hostage->GetTransform().SetPosition(Vec3(0, 0, 36));
  engine->Step();
  engine->Step();
  EXPECT_GT(label->characterSize, authored * 3);
}

}  // namespace
