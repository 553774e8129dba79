// Throwaway: pictures of the authored guns, side by side and from the player's eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceModule.h"
#include "engine/device/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderModule.h"
#include "engine/render/VoxelModel.h"

namespace shardshot {
namespace {

// One offscreen window with an engine and a sun, ready for a test to add a camera and guns. The
// window is declared before the engine, so the engine is destroyed first.
struct Shot {
  std::shared_ptr<Window> window;
  Engine engine;
  RenderModule* render = nullptr;
  Shot(int w, int h) {
    RegisterRenderComponents(ComponentRegistry::Global());
    RegisterRenderBuilders();
    WindowOptions o;
    o.offscreen = true;
    o.width = w;
    o.height = h;
    window = Window::Open(o);
    engine.AddModule(std::make_unique<DeviceModule>(window));
    // The plain pointer is kept for the tests, and ownership passes to the engine on the next
    // line. It is valid only as long as the engine lives.
    render = new RenderModule(window);
    engine.AddModule(std::unique_ptr<RenderModule>(render));
    engine.SetRendering(true);
    SceneObject& sun = engine.CreateObject("Sun");
    sun.AddComponent<Light>();
    sun.GetTransform().SetEulerAngles(Vec3(50, -30, 0));
  }
  // Reads a gun file, builds the voxel model from the params of its first child, adds the muzzle
  // and places the result. Position and rotation are local to the parent, or to the world when
  // there is none.
  SceneObject& Gun(const std::string& file, const Vec3& at, const Quat& rot = math::Identity(), Transform* parent = nullptr) {
    nlohmann::json j = nlohmann::json::parse(std::ifstream(file));
    const nlohmann::json& model = j["children"][0];
    ContentErrors errors;
    TemplateNode node = VoxelModel::Build(model["params"], file, "children[0].params", errors);
    // Content errors fail the test without stopping it, so a picture can still be made of what was
    // built.
    for (auto& m : errors.Messages()) ADD_FAILURE() << m;
    auto mz = model["children"][0]["position"];
    // Build is given only the params, so the muzzle is added by hand from the model's first child,
    // whose position must hold three numbers. This has to happen before the node is moved into the
    // template.
    TemplateNode& muzzle = node.AddChild("Muzzle");
    muzzle.position = Vec3(mz[0].get<float>(), mz[1].get<float>(), mz[2].get<float>());
    Template t(std::move(node), file);
    SceneObject& o = t.Instantiate(engine, parent);
    o.GetTransform().SetLocalPosition(at);
    o.GetTransform().SetLocalRotation(rot);
    // Setting MARK to anything, even an empty value, puts a small magenta cube on the muzzle to
    // show where it sits.
    if (std::getenv("MARK")) {
      SceneObject& mark = engine.CreateObject("Mark", o.GetTransform().Find("Muzzle"));
      mark.GetTransform().SetLocalScale(Vec3(0.015f));
      mark.AddComponent<MeshRenderer>(Primitives::Cube(), Material::Unlit(Color(1, 0, 1, 1)));
    }
    return o;
  }
};

std::string GunFile(int i) { return std::string(SHARDSHOT_SOURCE_DIR) + "/content/guns/Gun" + std::to_string(i) + ".json"; }

TEST(GunLookTmp, Side) {
  Shot s(1200, 1000);
  if (!s.render->HasPicture()) GTEST_SKIP();
  SceneObject& cam = s.engine.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  // A narrow angle from 12 units away keeps perspective slight, so the guns can be compared at
  // nearly the same scale.
  cam.AddComponent<Camera>().fieldOfView = 12;
  const char* side = std::getenv("FROM");
  // FROM=left looks from the -x side; any other value, or none, looks from +x.
  float sx = side && std::string(side) == "left" ? -1 : 1;
  cam.GetTransform().SetPosition(Vec3(sx * 12, 0.4f, 0.55f));
  cam.GetTransform().LookAt(Vec3(0, 0.3f, 0.55f));
  for (int i = 0; i < 8; ++i) {
    // Two columns and four rows, using integer division for the row. Gun 5 is in row 2, column 1:
    // y = 1.5 - 1.4 = 0.1 and z = 1.2.
    float y = 1.5f - (i / 2) * 0.7f, z = (i % 2) * 1.2f;
    s.Gun(GunFile(i), Vec3(0, y, z - 0.05f));
  }
  s.engine.RunFrames(2);
  EXPECT_TRUE(s.render->SaveScreenshot("/tmp/h3gen/side.png"));
}

TEST(GunLookTmp, FirstPerson) {
  Shot s(540, 960);
  if (!s.render->HasPicture()) GTEST_SKIP();
  // Eight small phone views can not share one camera, so the guns go side by side at rest in
  // front of one camera each spaced far apart; instead: one gun per frame.
  const char* which = std::getenv("GUN");
  // Without GUN, or with text that is not a number, this is gun 0.
  int i = which ? std::atoi(which) : 0;
  SceneObject& cam = s.engine.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>();
  const char* pos = std::getenv("GUNPOS");
  Vec3 at(0.12f, -0.2f, 0.4f);
  // Only the numbers that parse are replaced: "0.2,-0.3" changes x and y and leaves z at 0.4.
  if (pos) std::sscanf(pos, "%f,%f,%f", &at.x, &at.y, &at.z);
  // As a child of the camera the gun is placed in view space: right, down and ahead of the eye.
  s.Gun(GunFile(i), at, math::Identity(), &cam.GetTransform());
  SceneObject& ground = s.engine.CreateObject("Ground");
  ground.GetTransform().SetPosition(Vec3(0, -1.6f, 10));
  ground.GetTransform().SetLocalScale(Vec3(40, 1, 40));
  ground.AddComponent<MeshRenderer>(Primitives::Cube(), Material::Lit(Color(0.55f, 0.78f, 0.42f, 1)));
  s.engine.RunFrames(2);
  EXPECT_TRUE(s.render->SaveScreenshot("/tmp/h3gen/fp" + std::to_string(i) + ".png"));
}

}  // namespace
}  // namespace shardshot
namespace shardshot {
namespace {
// A close view of one gun at the origin. EYE moves the camera, which stays aimed at one fixed
// point, so different values show the gun from different sides.
TEST(GunLookTmp, Detail) {
  Shot s(400, 400);
  if (!s.render->HasPicture()) GTEST_SKIP();
  const char* which = std::getenv("GUN");
  int i = which ? std::atoi(which) : 0;
  Vec3 from(-0.55f, 0.4f, -0.55f);
  if (const char* f = std::getenv("EYE")) std::sscanf(f, "%f,%f,%f", &from.x, &from.y, &from.z);
  SceneObject& cam = s.engine.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>().fieldOfView = 45;
  cam.GetTransform().SetPosition(from);
  cam.GetTransform().LookAt(Vec3(0, 0, 0.12f));
  s.Gun(GunFile(i), Vec3(0));
  s.engine.RunFrames(2);
  EXPECT_TRUE(s.render->SaveScreenshot("/tmp/h3gen/d" + std::to_string(i) + ".png"));
}
}  // namespace
}  // namespace shardshot
