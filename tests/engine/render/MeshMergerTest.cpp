// Merging small meshes on the processor, without a GL context: each copy's corners in world
// space, the triangles facing away left out, the light through the copy's own normals, the
// colour as the mesh shader would make it, fog, and a big batch split between threads coming
// out the same as copy after copy.
#include "engine/render/MeshMerger.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Primitives.h"

namespace shardshot {
namespace {

MergeMesh Prepared(const Mesh& mesh) {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  PrepareForGpu(mesh, vertices, indices);
  MergeMesh merge;
  merge.Set(vertices, indices);
  return merge;
}

// No light, no fog, the eye on the -z side looking along +z (where Quad faces).
MergeShading Plain(const Vec3& eye = Vec3(0, 0, -10)) {
  MergeShading s;
  s.toLight = Vec3(0, 1, 0);
  s.lightColor = s.ambientSky = s.ambientGround = s.fogColor = Vec3(0);
  s.eye = eye;
  return s;
}

InstanceData Copy(const Mat4& model, const Color& color = Color(1), const Vec4& emissive = Vec4(0)) {
  return InstanceData{model, color, emissive};
}

Mat4 Translate(const Vec3& v) { return glm::translate(Mat4(1), v); }
Mat4 Rotate(float degrees, const Vec3& axis) { return glm::rotate(Mat4(1), degrees * math::Deg2Rad, axis); }
Mat4 Scale(const Vec3& v) { return glm::scale(Mat4(1), v); }

std::array<int, 4> Bytes(const MergedVertex& v) { return {v.color[0], v.color[1], v.color[2], v.color[3]}; }

// The parts laid one after the other, as the backend uploads them.
std::vector<MergedVertex> Joined(const MeshMerger& merger) {
  std::vector<MergedVertex> out;
  for (const MeshMerger::Part& part : merger.Parts()) out.insert(out.end(), part.vertices.begin(), part.vertices.end());
  return out;
}

TEST(MeshMergerTest, EachCopyIsMovedByItsOwnMatrixAndNumbersItsOwnCorners) {
  const Mesh& quad = *Primitives::Quad();
  MergeMesh mesh = Prepared(quad);
  ASSERT_EQ(mesh.indices.size(), 6u);
  std::vector<InstanceData> copies = {
      Copy(Translate(Vec3(1, 2, 3))),
      Copy(Translate(Vec3(-4, 0, 2)) * Rotate(90, Vec3(0, 0, 1)) * Scale(Vec3(2, 3, 1))),
      Copy(Translate(Vec3(0, -1, 5)) * Rotate(30, Vec3(0, 1, 0)) * Scale(Vec3(0.5f))),
  };
  MeshMerger merger;
  merger.Merge(mesh, Plain(), true, copies.data(), copies.size());

  std::vector<MergedVertex> vertices = Joined(merger);
  const std::vector<uint32_t>& indices = merger.Indices();
  EXPECT_EQ(merger.VertexCount(), 4 * copies.size()) << "corners shared by two triangles are merged once";
  EXPECT_EQ(vertices.size(), merger.VertexCount());
  ASSERT_EQ(indices.size(), 6 * copies.size()) << "every triangle faces the eye";
  for (size_t k = 0; k < indices.size(); ++k) {
    SCOPED_TRACE("index " + std::to_string(k));
    const size_t copy = k / 6;
    ASSERT_LT(indices[k], vertices.size());
    EXPECT_GE(indices[k], 4 * copy) << "an index points into an earlier copy";
    EXPECT_LT(indices[k], 4 * copy + 4) << "an index points into a later copy";
    Vec3 expected(copies[copy].model * Vec4(quad.positions[mesh.indices[k % 6]], 1));
    Vec3 got = vertices[indices[k]].position;
    EXPECT_NEAR(got.x, expected.x, 1e-5f);
    EXPECT_NEAR(got.y, expected.y, 1e-5f);
    EXPECT_NEAR(got.z, expected.z, 1e-5f);
  }
}

TEST(MeshMergerTest, LeavesOutTheTrianglesFacingAwayFromTheEye) {
  struct Case {
    const char* name;
    Vec3 eye;
    Mat4 model;
    size_t triangles;
  };
  const Case cases[] = {
      {"one face toward the eye", Vec3(0, 0, -10), Mat4(1), 2},
      {"two faces", Vec3(10, 0, -10), Mat4(1), 4},
      {"three faces", Vec3(10, 10, -10), Mat4(1), 6},
      {"two faces of a turned copy", Vec3(0, 0, -10), Rotate(45, Vec3(0, 1, 0)), 4},
      {"the eye inside the copy", Vec3(0), Mat4(1), 0},
      {"the eye inside a stretched copy", Vec3(0, 0, -10), Scale(Vec3(1, 1, 30)), 0},
      {"a copy behind the eye", Vec3(0, 0, -10), Translate(Vec3(0, 0, -20)), 2},
  };
  MergeMesh cube = Prepared(*Primitives::Cube());
  MeshMerger merger;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstanceData copy = Copy(c.model);
    merger.Merge(cube, Plain(c.eye), true, &copy, 1);
    std::vector<MergedVertex> vertices = Joined(merger);
    const std::vector<uint32_t>& indices = merger.Indices();
    ASSERT_EQ(indices.size(), 3 * c.triangles);
    for (size_t t = 0; t < indices.size(); t += 3) {
      Vec3 a = vertices[indices[t]].position, b = vertices[indices[t + 1]].position, d = vertices[indices[t + 2]].position;
      EXPECT_GT(glm::dot(glm::cross(b - a, d - a), c.eye - a), 0) << "triangle " << t / 3 << " faces away";
    }
  }
}

// The light of a copy goes through its normals turned by the inverse transpose of its rotation
// and scale: a stretched copy tilts its normals the other way from its surfaces.
TEST(MeshMergerTest, LightsEachCopyThroughItsTurnedAndStretchedNormals) {
  struct Case {
    const char* name;
    Mat4 model;
    Vec3 normal;
  };
  const Case cases[] = {
      {"as made", Mat4(1), Vec3(0, 0, -1)},
      {"turned toward the light", Rotate(90, Vec3(0, 0, 1)), Vec3(1, 0, 0)},
      {"stretched and turned", Rotate(30, Vec3(0, 0, 1)) * Scale(Vec3(4, 1, 1)), glm::normalize(Vec3(1, 1, 0))},
      {"squashed", Scale(Vec3(1, 0.25f, 1)), glm::normalize(Vec3(1, 1, 0))},
      {"grown evenly", Scale(Vec3(3)), Vec3(0, 1, 0)},
  };
  MergeShading shading = Plain();
  shading.toLight = Vec3(0, 1, 0);
  shading.lightColor = Vec3(0.8f);
  shading.ambientSky = Vec3(0.2f, 0, 0);
  shading.ambientGround = Vec3(0, 0, 0.2f);
  MeshMerger merger;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh quad = *Primitives::Quad();
    quad.normals.assign(quad.positions.size(), c.normal);
    InstanceData copy = Copy(c.model, Color(1), Vec4(0, 0, 0, 1));
    merger.Merge(Prepared(quad), shading, true, &copy, 1);
    ASSERT_EQ(merger.VertexCount(), 4u);
    Vec3 world = glm::normalize(glm::inverseTranspose(glm::mat3(c.model)) * c.normal);
    Vec3 light = shading.Light(world);
    for (const MergedVertex& v : Joined(merger))
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(v.color[i], light[i] * 255.0f, 1.0f) << "channel " << i;
  }
}

TEST(MeshMergerTest, ColoursAreVertexTimesInstanceLitThenGlowing) {
  struct Case {
    const char* name;
    bool useColors;
    Color instance;
    Vec4 emissive;  // rgb glow, w 1 for lit
    std::array<int, 4> bytes;
  };
  const Case cases[] = {
      {"vertex times instance colour", true, Color(1, 0.5f, 0, 1), Vec4(0), {128, 128, 0, 255}},
      {"the instance colour alone", false, Color(1, 0.5f, 0, 1), Vec4(0), {255, 128, 0, 255}},
      {"glow added", false, Color(0.2f, 0.2f, 0.2f, 1), Vec4(0.4f, 0, 0, 0), {153, 51, 51, 255}},
      {"too bright is white", false, Color(0.8f, 0.8f, 0.8f, 1), Vec4(0.8f, 0.8f, 0.8f, 0), {255, 255, 255, 255}},
      {"alpha kept", true, Color(1, 1, 1, 0.5f), Vec4(0), {128, 255, 255, 128}},
      {"lit by sun and ambient", false, Color(1, 0.5f, 0.2f, 1), Vec4(0, 0, 0, 1), {191, 96, 38, 255}},
      {"glow after the light", false, Color(1, 0.5f, 0.2f, 1), Vec4(0, 0, 0.5f, 1), {191, 96, 166, 255}},
  };
  Mesh quad = *Primitives::Quad();
  quad.colors.assign(quad.positions.size(), Color(0.5f, 1, 1, 1));
  MergeMesh mesh = Prepared(quad);
  MergeShading shading = Plain();
  shading.toLight = Vec3(0, 0, -1);  // full on the quad's face
  shading.lightColor = Vec3(0.5f);
  shading.ambientSky = shading.ambientGround = Vec3(0.25f);
  MeshMerger merger;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstanceData copy = Copy(Mat4(1), c.instance, c.emissive);
    merger.Merge(mesh, shading, c.useColors, &copy, 1);
    ASSERT_EQ(merger.VertexCount(), 4u);
    for (const MergedVertex& v : Joined(merger)) EXPECT_EQ(Bytes(v), c.bytes);
  }
}

TEST(MeshMergerTest, FogCoversFarCopiesAtTheirCentreAndBigOnesAtEachCorner) {
  struct Case {
    const char* name;
    bool fog;
    BlendMode blend;
    Mat4 model;
    std::array<int, 4> bytes;
  };
  const Case cases[] = {
      {"nearer than the fog", true, BlendMode::Opaque, Translate(Vec3(0, 0, 5)), {255, 255, 255, 255}},
      {"halfway into it", true, BlendMode::Opaque, Translate(Vec3(0, 0, 30)), {128, 128, 255, 255}},
      {"beyond its end", true, BlendMode::Opaque, Translate(Vec3(0, 0, 100)), {0, 0, 255, 255}},
      {"fog turned off", false, BlendMode::Opaque, Translate(Vec3(0, 0, 100)), {255, 255, 255, 255}},
      {"additive light fades out", true, BlendMode::Additive, Translate(Vec3(0, 0, 100)), {0, 0, 0, 255}},
      // Its centre is halfway into the fog but its corners are far beyond.
      {"a big copy, per corner", true, BlendMode::Opaque, Translate(Vec3(0, 0, 30)) * Scale(Vec3(1, 200, 1)),
       {0, 0, 255, 255}},
  };
  MergeMesh quad = Prepared(*Primitives::Quad());
  MeshMerger merger;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderFrame frame;
    frame.cameraPosition = Vec3(0);
    frame.settings.fog = FogSettings{c.fog, Color(0, 0, 1, 1), 10, 50};
    InstanceData copy = Copy(c.model);
    merger.Merge(quad, MergeShading::For(frame, c.blend), true, &copy, 1);
    ASSERT_EQ(merger.VertexCount(), 4u);
    for (const MergedVertex& v : Joined(merger)) EXPECT_EQ(Bytes(v), c.bytes);
  }
}

// A strip of separate triangles over `corners` vertices.
Mesh Strip(size_t corners) {
  Mesh m;
  for (size_t i = 0; i < corners; ++i)
    m.positions.push_back(Vec3(static_cast<float>(i), i % 3 == 1 ? 1.0f : 0.0f, i % 3 == 2 ? 1.0f : 0.0f));
  for (uint32_t i = 0; i + 2 < corners; i += 3) m.indices.insert(m.indices.end(), {i, i + 1, i + 2});
  return m;
}

TEST(MeshMergerTest, OnlyMeshesOfAFewCornersAreMerged) {
  struct Case {
    size_t corners;
    bool merged;
  };
  for (Case c : {Case{0, false}, Case{3, true}, Case{MergeMesh::kMaxVertices, true},
                 Case{MergeMesh::kMaxVertices + 1, false}}) {
    SCOPED_TRACE(c.corners);
    MergeMesh mesh = Prepared(Strip(c.corners));
    EXPECT_EQ(!mesh.Empty(), c.merged);
    // A mesh that grows past the limit is no longer merged from its old corners.
    MergeMesh reused = Prepared(Strip(3));
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    PrepareForGpu(Strip(c.corners), vertices, indices);
    reused.Set(vertices, indices);
    EXPECT_EQ(!reused.Empty(), c.merged);
    if (!c.merged) {
      EXPECT_TRUE(reused.planes.empty() && reused.indices.empty() && reused.normals.empty());
    }
  }
  EXPECT_TRUE(Prepared(*Primitives::Sphere()).Empty()) << "the sphere is drawn instanced";
}

TEST(MeshMergerTest, ABatchReplacesTheLastOneWhateverItsSize) {
  MergeMesh cube = Prepared(*Primitives::Cube());
  std::vector<InstanceData> many(3000, Copy(Mat4(1)));
  InstanceData one = Copy(Translate(Vec3(5, 0, 0)));
  MeshMerger merger;
  merger.Merge(cube, Plain(), true, many.data(), many.size());
  ASSERT_GT(merger.Parts().size(), 1u);

  merger.Merge(cube, Plain(), true, nullptr, 0);
  EXPECT_EQ(merger.VertexCount(), 0u);
  EXPECT_TRUE(merger.Indices().empty());
  EXPECT_TRUE(Joined(merger).empty());

  merger.Merge(cube, Plain(), true, &one, 1);
  EXPECT_EQ(merger.VertexCount(), Joined(merger).size());
  EXPECT_EQ(merger.Indices().size(), 6u * 2) << "two faces toward the eye";
  for (const MergedVertex& v : Joined(merger)) EXPECT_GE(v.position.x, 4.5f - 1e-5f);
}

// Copies in many places and poses, so each one keeps a different number of triangles.
std::vector<InstanceData> Scattered(size_t count) {
  std::vector<InstanceData> out;
  for (size_t i = 0; i < count; ++i) {
    float f = static_cast<float>(i);
    Vec3 at(std::sin(f * 0.37f) * 20, std::cos(f * 0.11f) * 8, 5 + std::fmod(f * 0.7f, 40.0f));
    Mat4 model = Translate(at) * Rotate(f * 13, glm::normalize(Vec3(1, f, 2))) * Scale(Vec3(0.2f + (i % 5) * 0.1f));
    out.push_back(Copy(model, Color(std::fmod(f * 0.13f, 1.0f), 0.5f, 1, 1), Vec4(0, 0, 0, static_cast<float>(i % 2))));
  }
  return out;
}

// A batch shared between threads is the copies merged one after the other: each part's indices
// are moved past the vertices of the parts before it, and running it again gives the same bytes.
TEST(MeshMergerTest, ABigBatchSplitBetweenThreadsMatchesCopyAfterCopy) {
  struct Case {
    size_t copies;
    size_t parts;
  };
  const Case cases[] = {{1, 1}, {1023, 1}, {2047, 1}, {2048, 2}, {3100, 3}, {4096, 4}, {9000, 4}};
  MergeMesh cube = Prepared(*Primitives::Cube());
  RenderFrame frame;
  frame.cameraPosition = Vec3(0, 2, -3);
  frame.lightDirection = Vec3(0.3f, -1, 0.4f);
  MergeShading shading = MergeShading::For(frame, BlendMode::Opaque);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.copies) + " copies");
    std::vector<InstanceData> copies = Scattered(c.copies);
    MeshMerger merger;
    merger.Merge(cube, shading, true, copies.data(), copies.size());
    EXPECT_EQ(merger.Parts().size(), c.parts);

    std::vector<MergedVertex> expectedVertices;
    std::vector<uint32_t> expectedIndices;
    MeshMerger single;
    for (const InstanceData& copy : copies) {
      single.Merge(cube, shading, true, &copy, 1);
      for (uint32_t i : single.Indices()) expectedIndices.push_back(static_cast<uint32_t>(expectedVertices.size()) + i);
      for (const MergedVertex& v : Joined(single)) expectedVertices.push_back(v);
    }
    std::vector<MergedVertex> vertices = Joined(merger);
    ASSERT_EQ(vertices.size(), expectedVertices.size());
    EXPECT_EQ(merger.VertexCount(), vertices.size());
    EXPECT_TRUE(merger.Indices() == expectedIndices) << "indices differ from copy after copy";
    EXPECT_EQ(std::memcmp(vertices.data(), expectedVertices.data(), vertices.size() * sizeof(MergedVertex)), 0)
        << "vertices differ from copy after copy";

    std::vector<uint32_t> first = merger.Indices();
    merger.Merge(cube, shading, true, copies.data(), copies.size());
    EXPECT_TRUE(merger.Indices() == first);
    std::vector<MergedVertex> again = Joined(merger);
    ASSERT_EQ(again.size(), vertices.size());
    EXPECT_EQ(std::memcmp(again.data(), vertices.data(), vertices.size() * sizeof(MergedVertex)), 0);
  }
}

// What every mesh is given to the GPU as: whole triangles only, a normal and a colour per
// corner, and at a place where faces meet, the one normal they share (the outline's hull).
TEST(PrepareForGpuTest, KeepsWholeTrianglesAndSharesOneNormalWhereFacesMeet) {
  Mesh cube = *Primitives::Cube();
  cube.colors.clear();
  cube.indices.insert(cube.indices.end(), {0, 1, 999, 2});  // a triangle out of range, and a stray index
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  PrepareForGpu(cube, vertices, indices);
  EXPECT_EQ(indices, Primitives::Cube()->indices);
  ASSERT_EQ(vertices.size(), cube.positions.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(vertices[i].position, cube.positions[i]);
    EXPECT_EQ(vertices[i].normal, cube.normals[i]);
    EXPECT_EQ(vertices[i].color, Color(1));
    // A cube's corner: the three faces' normals summed, pointing out of the corner, and the same
    // for every vertex there.
    EXPECT_NEAR(glm::length(vertices[i].smoothNormal), 1.0f, 1e-5f);
    EXPECT_GT(glm::dot(vertices[i].smoothNormal, glm::normalize(glm::sign(cube.positions[i]))), 0.9f);
    for (size_t j = 0; j < vertices.size(); ++j)
      if (cube.positions[j] == cube.positions[i]) {
        EXPECT_EQ(vertices[j].smoothNormal, vertices[i].smoothNormal) << j;
      }
  }

  Mesh bare = Strip(3);  // no normals: worked out from the triangle
  vertices.clear();
  indices.clear();
  PrepareForGpu(bare, vertices, indices);
  ASSERT_EQ(vertices.size(), 3u);
  for (const MeshVertex& v : vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace shardshot
