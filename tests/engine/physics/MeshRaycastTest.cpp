// The renderer raycast over drawn meshes: the front piece first, hidden or masked pieces never,
// and a changing (skinned) mesh in the pose it has now.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/physics/MeshRaycast.h"

using namespace shardshot;

namespace {

// A drawn mesh for the raycast to find: a square of side 1 facing z, in the object's space.
class TestPiece : public Component, public RenderedMesh {
  SHARDSHOT_COMPONENT(TestPiece)
 public:
  TestPiece() {
    mesh.positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.RecalculateBounds();
  }
  Mesh mesh;
  const Mesh* CurrentMesh() const override { return &mesh; }
  Mat4 MeshToWorld() const override { return GetTransform().LocalToWorld(); }
  bool IsVisible() const override { return IsActiveAndEnabled(); }
  int MeshLayer() const override { return Object().Layer(); }
};

class MeshRaycastTest : public ::testing::Test {
 protected:
  TestPiece& Piece(const std::string& name, const Vec3& at, int layer = Layers::VisiblePart) {
    SceneObject& o = engine.CreateObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(at);
    return o.AddComponent<TestPiece>();
  }
  std::optional<MeshRaycastHit> Shoot(unsigned mask = Layers::Mask(Layers::VisiblePart) | Layers::Mask(Layers::Enemy),
                                      float maxDistance = 20) {
    return MeshRaycast::Cast(engine, {0, 0, 0}, {0, 0, 1}, maxDistance, mask);
  }
  Engine engine;
};

}  // namespace

TEST_F(MeshRaycastTest, HitsTheFrontPieceThenTheBackOneOnceTheFrontMovesAway) {
  TestPiece& back = Piece("Back", {0, 0, 6});
  TestPiece& front = Piece("Front", {0, 0, 3});
  auto hit = Shoot();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->component, &front);
  EXPECT_EQ(hit->mesh, &front);
  EXPECT_NEAR(hit->distance, 3, 1e-5f);
  EXPECT_NEAR(glm::length(hit->point - Vec3(0, 0, 3)), 0, 1e-5f);
  EXPECT_NEAR(glm::length(hit->normal - Vec3(0, 0, -1)), 0, 1e-5f) << "facing the shooter";
  EXPECT_GE(hit->triangle, 0);
  front.GetTransform().SetPosition({5, 0, 3});
  hit = Shoot();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->component, &back);
  EXPECT_NEAR(hit->distance, 6, 1e-5f);
}

TEST_F(MeshRaycastTest, HiddenMaskedAndFarPiecesAreNotHit) {
  TestPiece& hidden = Piece("Hidden", {0, 0, 2});
  Piece("Debris", {0, 0, 3}, Layers::Debris);
  TestPiece& enemy = Piece("Enemy", {0, 0, 8}, Layers::Enemy);
  hidden.SetEnabled(false);
  auto hit = Shoot();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->component, &enemy);
  EXPECT_FALSE(Shoot(Layers::Mask(Layers::Enemy), 7.9f)) << "beyond the distance";
  hidden.SetEnabled(true);
  EXPECT_EQ(Shoot()->component, &hidden);
  hidden.Object().SetActive(false);
  EXPECT_EQ(Shoot()->component, &enemy);
  EXPECT_EQ(Shoot(Layers::All)->component, engine.Find("Debris")->GetComponent<TestPiece>());
}

TEST_F(MeshRaycastTest, SeesTheMeshInItsCurrentPoseAndUnderItsTransform) {
  TestPiece& piece = Piece("Arm", {0, 0, 4});
  ASSERT_TRUE(Shoot());
  // The pose moves the square up and away from the ray, as a skinned arm swinging up would.
  for (Vec3& p : piece.mesh.positions) p.y += 2;
  piece.mesh.RecalculateBounds();
  EXPECT_FALSE(Shoot());
  // Turned and scaled by its transform: a square tilted 45 degrees about y, twice as large.
  for (Vec3& p : piece.mesh.positions) p.y -= 2;
  piece.mesh.RecalculateBounds();
  piece.GetTransform().SetEulerAngles({0, 45, 0});
  piece.GetTransform().SetLocalScale(Vec3(2));
  auto hit = MeshRaycast::Cast(engine, {0.6f, 0, 0}, {0, 0, 1}, 20, Layers::All);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(std::abs(hit->distance - 4), 0.6f, 1e-4f);
  EXPECT_NEAR(std::abs(hit->normal.x), std::sqrt(0.5f), 1e-4f);
  EXPECT_LT(hit->normal.z, 0);
}
