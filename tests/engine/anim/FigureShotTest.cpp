// Pictures of voxel figures drawn headless through the render module: one walking mid-stride,
// one knocked back mid-tumble. The pictures are written to <build>/screenshots/ and checked for
// a figure that stands out from the sky and the ground.
#include <gtest/gtest.h>

#include <filesystem>

#include "AnimTestWorld.h"
#include "engine/anim/AnimController.h"
#include "engine/anim/RagdollPuppet.h"
#include "engine/device/DeviceModule.h"
#include "engine/device/Window.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"

using namespace shardshot;

namespace {

class FigureShot : public test::AnimTestWorld {
 protected:
  void SetUp() override {
    AnimTestWorld::SetUp();
    WindowOptions options;
    options.offscreen = true;
    options.width = 720;
    options.height = 960;
    window = Window::Open(options);
    // A skip in SetUp also keeps the test body from running, so the bodies can use render without
    // a check.
    if (!window) GTEST_SKIP() << "no offscreen GL context here";
    engine.AddModule(std::make_unique<DeviceModule>(window));
    // The engine takes ownership in the next line; the plain pointer is kept for taking pictures.
    render = new RenderModule(window);
    engine.AddModule(std::unique_ptr<RenderModule>(render));
    if (!render->HasPicture()) GTEST_SKIP() << "the GL backend did not start";
    engine.SetRendering(true);

    SceneObject& ground = engine.CreateObject("Ground");
    ground.SetLayer(Layers::Ground);
    // The cube is one unit high after scaling, so lowering it by half puts its top at y = 0, where
    // the figures stand.
    ground.GetTransform().SetPosition(Vec3(0, -0.5f, 0));
    ground.GetTransform().SetLocalScale(Vec3(40, 1, 40));
    ground.AddComponent<BoxCollider>();
    // FigurePixels relies on this green. As bytes it is about (140, 199, 107), so green leads both
    // other channels by more than 25.
    ground.AddComponent<MeshRenderer>(Primitives::Cube(), Material::Lit(Color(0.55f, 0.78f, 0.42f, 1)));
    SceneObject& sun = engine.CreateObject("Sun");
    sun.AddComponent<Light>();
    sun.GetTransform().SetEulerAngles(Vec3(50, 150, 0));
  }

  void Look(const Vec3& from, const Vec3& at) {
    SceneObject& cam = engine.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>().fieldOfView = 40;
    // The position has to be set before LookAt, which works out the direction from it.
    cam.GetTransform().SetPosition(from);
    cam.GetTransform().LookAt(at);
  }

  // Pixels inside the box that are far from both the sky and the ground colours.
  int FigurePixels(const Screenshot& shot) const {
    int count = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x) {
        // Sky is a bright blue clearly above red, and grass a green clearly above red and blue.
        // Everything else in the whole picture counts as figure.
        const uint8_t* p = shot.At(x, y);
        bool sky = p[2] > 200 && p[2] > p[0] + 20;
        bool grass = p[1] > p[0] + 25 && p[1] > p[2] + 25;
        if (!sky && !grass) ++count;
      }
    return count;
  }

  std::string Save(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(SHARDSHOT_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    std::string file = (dir / name).string();
    EXPECT_TRUE(render->SaveScreenshot(file));
    return file;
  }

  std::shared_ptr<Window> window;
  // Not owned, and null until a window has opened.
  RenderModule* render = nullptr;
};

TEST_F(FigureShot, AWalkingFigureMidStride) {
  Look(Vec3(-5.2f, 1.7f, 3.4f), Vec3(0.4f, 0.85f, -0.6f));
  SceneObject& walker = Figure({{"mode", "Kinematic"}});
  walker.GetTransform().SetEulerAngles(Vec3(0, -35, 0));
  SceneObject& other = Figure({{"mode", "Kinematic"}, {"palette", {{"shirt", "#f05a3c"}, {"pants", "#3a3f5c"}}}},
                              Vec3(1.5f, 0, -2.0f));
  other.GetTransform().SetEulerAngles(Vec3(0, -10, 0));
  engine.RunFrames(2);
  auto* a = walker.GetComponentInChildren<AnimController>();
  // The two start times are half a cycle apart, so the figures show opposite phases of the stride.
  a->Play("Walk", 0, 0.02f);
  other.GetComponentInChildren<AnimController>()->Play("Walk", 0, 0.52f);
  engine.RunFrames(3);
  // Play with an unknown state only logs, so this makes sure that the picture shows the walk.
  ASSERT_TRUE(a->IsInState("Walk"));
  Save("anim_walk.png");
  auto shot = render->CaptureLastFrame();
  ASSERT_TRUE(shot);
  // The window has 720 x 960 = 691200 pixels, so this asks for about 3 percent of them.
  EXPECT_GT(FigurePixels(*shot), 20000);
}

TEST_F(FigureShot, AKnockedBackFigureMidTumble) {
  Look(Vec3(5.2f, 2.0f, 2.4f), Vec3(0, 1.2f, 0.4f));
  SceneObject& figure = Figure({{"muscleSpring", 100}, {"muscleDamper", 2}});
  figure.GetTransform().SetEulerAngles(Vec3(0, 180, 0));
  // Half a second lets the figure settle on its feet before the hit.
  engine.RunFrames(30);
  // The knock-back of a body hit, as the game's puppet controller gives it.
  auto* body = figure.GetComponent<Rigidbody>();
  // With the rotation frozen the torque could not tip the body over.
  body->SetFreezeRotation(false);
  // Taken before the push: it turns the figure's own directions into world directions and is the
  // reference for the tumble angle below.
  Quat start = figure.GetTransform().Rotation();
  // VelocityChange leaves mass out of the account. The spin is 3.5 * 0.5 = 1.75 radians per
  // second, which makes about 45 degrees in the 27 frames (0.45 s) below, above the 30 required.
  body->AddTorque(start * Vec3(-3.5f, 0, 0) * 0.5f, ForceMode::VelocityChange);
  body->AddForce(start * Vec3(0, 4, -0.2f) * 0.9f, ForceMode::VelocityChange);
  figure.GetComponentInChildren<AnimController>()->SetTrigger("BodyKick");
  engine.RunFrames(27);
  EXPECT_GT(math::Angle(figure.GetTransform().Rotation(), start), 30.0f);
  EXPECT_GT(figure.GetTransform().Position().y, 0.5f) << "still in the air";
  Save("anim_tumble.png");
  auto shot = render->CaptureLastFrame();
  ASSERT_TRUE(shot);
  EXPECT_GT(FigurePixels(*shot), 15000);
}

}  // namespace
