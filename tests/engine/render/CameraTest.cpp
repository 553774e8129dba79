/*
 * Checks how a camera maps world points to clip space and screen pixels and back, using points
 * whose answers can be worked out by hand. The fixture owns an engine whose device module supplies
 * a 720 by 1280 portrait screen, and its cameras are all built through one helper that sets tag,
 * position and Euler angles. The tests cover projection, triangle winding, picking rays, a changed
 * screen size and the choice of the main camera.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/device/DeviceModule.h"
#include "engine/render/Primitives.h"

namespace shardshot {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  // The device module goes in before a test makes a camera, since the pixel results below depend
  // on its screen size.
  CameraTest() { engine.AddModule(std::make_unique<DeviceModule>(720, 1280)); }
  Camera& MakeCamera(const Vec3& position, const Vec3& euler, const std::string& tag = "Untagged") {
    SceneObject& o = engine.CreateObject("Camera");
    o.SetTag(tag);
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetEulerAngles(euler);
    return o.AddComponent<Camera>();
  }
  Engine engine;
};

TEST_F(CameraTest, IdentityCameraSeesPlusZAheadPlusXRightPlusYUp) {
  Camera& camera = MakeCamera(Vec3(0), Vec3(0));
  Vec3 centre = camera.WorldToScreenPoint({0, 0, 5});
  EXPECT_NEAR(centre.x, 360, 1e-3);
  EXPECT_NEAR(centre.y, 640, 1e-3);
  // Screen z is the distance ahead in world units, here 5, and not a normalised depth.
  EXPECT_NEAR(centre.z, 5, 1e-4);
  EXPECT_GT(camera.WorldToScreenPoint({1, 0, 5}).x, 360 + 10);  // right of the centre
  EXPECT_LT(camera.WorldToScreenPoint({0, 1, 5}).y, 640 - 10);  // above it (y grows down)
  EXPECT_LT(camera.WorldToScreenPoint({0, 0, -5}).z, 0);        // behind the camera
}

TEST_F(CameraTest, ClipSpaceKeepsWhatIsAheadInsideAndMapsNearAndFar) {
  Camera& camera = MakeCamera(Vec3(0), Vec3(0));
  camera.nearClip = 0.5f;
  camera.farClip = 100;
  const Mat4 clip = camera.ProjectionMatrix(720.0f / 1280.0f) * camera.ViewMatrix();
  // Divides by w to get normalised device coordinates. The check inside is an EXPECT because an
  // ASSERT needs a function returning void, and this lambda returns a point.
  auto ndc = [&](const Vec3& p) {
    Vec4 c = clip * Vec4(p, 1);
    EXPECT_GT(c.w, 0) << "w must be positive in front of the camera";
    return Vec3(c) / c.w;
  };
  Vec3 ahead = ndc({0, 0, 5});
  for (int i = 0; i < 3; ++i) EXPECT_LT(std::abs(ahead[i]), 1) << "axis " << i;
  EXPECT_GT(ndc({1, 0, 5}).x, 0);
  EXPECT_GT(ndc({0, 1, 5}).y, 0);
  // These two points lie exactly on the near and far planes set above, so they must land on the
  // ends of GL's depth range, -1 and 1.
  EXPECT_NEAR(ndc({0, 0, 0.5f}).z, -1, 1e-4);
  EXPECT_NEAR(ndc({0, 0, 100}).z, 1, 1e-4);
  EXPECT_LT(ndc({0, 0, 10}).z, ndc({0, 0, 20}).z);  // depth grows away from the camera
}

// The renderer culls counter-clockwise triangles on screen; the game's front faces wind
// clockwise seen from outside, so a cube's face toward the camera must land clockwise.
TEST_F(CameraTest, FacesTowardTheCameraWindClockwiseOnScreen) {
  Camera& camera = MakeCamera(Vec3(1.5f, 1.2f, -4), Vec3(12, -18, 0));
  const Mat4 clip = camera.ViewProjectionMatrix();
  auto mesh = Primitives::Cube();
  const Vec3 eye = camera.GetTransform().Position();
  int front = 0, back = 0;
  for (size_t t = 0; t < mesh->indices.size(); t += 3) {
    Vec2 p[3];
    for (int k = 0; k < 3; ++k) {
      // The cube has no model transform here, so its mesh positions serve directly as world
      // positions.
      Vec4 c = clip * Vec4(mesh->positions[mesh->indices[t + k]], 1);
      p[k] = Vec2(c) / c.w;
    }
    // Signed area in GL's y-up screen: positive is counter-clockwise.
    float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    const Vec3& a = mesh->positions[mesh->indices[t]];
    // The normal of the first vertex stands for the whole triangle. A positive dot product means
    // the eye is on the outer side of that face.
    bool facesCamera = glm::dot(mesh->normals[mesh->indices[t]], eye - a) > 0;
    if (facesCamera) {
      EXPECT_LT(area, 0) << "triangle " << t / 3;
      ++front;
    } else {
      EXPECT_GT(area, 0) << "triangle " << t / 3;
      ++back;
    }
  }
  // The eye at (1.5, 1.2, -4) lies beyond the +x, +y and -z faces. At two triangles a face that
  // makes 6 of the 12, and the other 6 face away.
  EXPECT_EQ(front, 6);  // three faces seen from this corner
  EXPECT_EQ(back, 6);
}

TEST_F(CameraTest, ScreenRaysAndScreenPointsRoundTrip) {
  Camera& camera = MakeCamera(Vec3(2, 3, -6), Vec3(15, -30, 5));
  const std::vector<Vec2> pixels = {{0, 0}, {360, 640}, {719, 1279}, {100, 1000}, {650, 20}};
  for (const Vec2& pixel : pixels) {
    SCOPED_TRACE(testing::Message() << "pixel " << pixel.x << "," << pixel.y);
    Ray ray = camera.ScreenPointToRay(pixel);
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5);
    for (float distance : {1.0f, 7.5f, 40.0f}) {
      Vec3 screen = camera.WorldToScreenPoint(ray.GetPoint(distance));
      EXPECT_NEAR(screen.x, pixel.x, 1e-2);
      EXPECT_NEAR(screen.y, pixel.y, 1e-2);
      // The screen point still carries its distance in z, which is what lets the trip back find
      // one point and not just a ray.
      Vec3 back = camera.ScreenToWorldPoint(screen);
      EXPECT_NEAR(glm::distance(back, ray.GetPoint(distance)), 0, 1e-3);
    }
    // The ray starts on the near plane.
    Vec3 start = camera.GetTransform().InverseTransformPoint(ray.origin);
    EXPECT_NEAR(start.z, camera.nearClip, 1e-4);
  }
}

TEST_F(CameraTest, ScreenSizeFollowsTheDevice) {
  Camera& camera = MakeCamera(Vec3(0), Vec3(0));
  // The size changes after the camera was made, so a size remembered at creation would fail here.
  // The centre moves from 360 to 640, half of the new width.
  engine.GetModule<DeviceModule>()->GetInput().SetScreenSize(1280, 720);
  EXPECT_EQ(camera.ScreenSize(), Vec2(1280, 720));
  EXPECT_NEAR(camera.WorldToScreenPoint({0, 0, 5}).x, 640, 1e-3);
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheFirst) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera& first = MakeCamera(Vec3(0), Vec3(0));
  EXPECT_EQ(Camera::Main(), &first);
  Camera& tagged = MakeCamera(Vec3(0), Vec3(0), "MainCamera");
  EXPECT_EQ(Camera::Main(), &tagged);
  // A disabled camera does not count even when it carries the tag, so the choice falls back to the
  // first one.
  tagged.SetEnabled(false);
  EXPECT_EQ(Camera::Main(), &first);
}

}  // namespace
}  // namespace shardshot
