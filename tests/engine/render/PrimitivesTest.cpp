/*
 * Measures the built-in meshes: the cross product of two triangle edges gives the side a triangle
 * faces, which is compared with the stored normals and with the direction away from the centre.
 * Lookup by name and the making of coloured boxes are checked last.
 */
#include "engine/render/Primitives.h"

#include <gtest/gtest.h>

#include <string>

namespace shardshot {
namespace {

// Every built-in mesh: whole triangles, one normal per vertex, and each triangle wound clockwise
// seen from the side its normals face (its geometric normal agrees with them).
TEST(PrimitivesTest, TrianglesWindClockwiseTowardTheirNormals) {
  for (const char* name : {"Cube", "Plane", "Quad", "Sphere"}) {
    SCOPED_TRACE(name);
    auto mesh = Primitives::Named(name);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->indices.size() % 3, 0u);
    ASSERT_EQ(mesh->normals.size(), mesh->positions.size());
    ASSERT_GT(mesh->TriangleCount(), 0u);
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
      const Vec3& a = mesh->positions[mesh->indices[t]];
      const Vec3& b = mesh->positions[mesh->indices[t + 1]];
      const Vec3& c = mesh->positions[mesh->indices[t + 2]];
      // Up then right, a (0,0,0), b (0,1,0), c (1,0,0), gives (0,0,-1): clockwise for a viewer on
      // the -z side with +x to the right.
      Vec3 geometric = glm::normalize(glm::cross(b - a, c - a));
      // 0.7 allows about 45 degrees, room for normals that follow a curve instead of the flat
      // face.
      for (int k = 0; k < 3; ++k)
        EXPECT_GT(glm::dot(geometric, mesh->normals[mesh->indices[t + k]]), 0.7f) << "triangle " << t / 3;
    }
  }
}

TEST(PrimitivesTest, ClosedShapesFaceOutward) {
  for (const char* name : {"Cube", "Sphere"}) {
    SCOPED_TRACE(name);
    auto mesh = Primitives::Named(name);
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
      const Vec3& a = mesh->positions[mesh->indices[t]];
      Vec3 geometric = glm::cross(mesh->positions[mesh->indices[t + 1]] - a, mesh->positions[mesh->indices[t + 2]] - a);
      // Read as a direction from the origin this points outward, which holds because these shapes
      // are convex and centred there. Plane and Quad enclose nothing, so they are left out.
      Vec3 centroid = (a + mesh->positions[mesh->indices[t + 1]] + mesh->positions[mesh->indices[t + 2]]) / 3.0f;
      EXPECT_GT(glm::dot(geometric, centroid), 0) << "triangle " << t / 3;
    }
    EXPECT_NEAR(mesh->bounds.Size().x, 1, 1e-5);
    EXPECT_NEAR(mesh->bounds.Center().y, 0, 1e-5);
  }
}

TEST(PrimitivesTest, NamedMeshesAreSharedAndUnknownNamesGiveNone) {
  // Compares pointers, so an equal copy would not pass.
  EXPECT_EQ(Primitives::Named("Cube"), Primitives::Cube());
  EXPECT_EQ(Primitives::Named("Teapot"), nullptr);
  Mesh box = Primitives::MakeBox({2, 1, 4}, Color(1, 0, 0, 1));
  EXPECT_EQ(box.bounds.Size(), Vec3(2, 1, 4));
  EXPECT_EQ(box.colors.front(), Color(1, 0, 0, 1));
}

}  // namespace
}  // namespace shardshot
