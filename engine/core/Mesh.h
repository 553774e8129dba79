#pragma once
// Triangle meshes shared by rendering (what is drawn) and the mesh raycast (what is hit).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace shardshot {

struct Bounds {
  Vec3 min{0};
  Vec3 max{0};
  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Size() const { return max - min; }
  void Encapsulate(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
};

struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;     // one per position (may be empty)
  std::vector<Color> colors;     // one per position (may be empty: white)
  std::vector<Vec2> uvs;         // one per position (may be empty)
  std::vector<uint32_t> indices;  // triangles
  Bounds bounds;
  /// Bumped by whoever changes the data, so GPU copies know to refresh.
  unsigned version = 0;

  void RecalculateBounds();
  /// Flat normals for unindexed-style meshes are the caller's; this averages per vertex.
  void RecalculateNormals();
  size_t TriangleCount() const { return indices.size() / 3; }
};

/// A component that shows a mesh in the world. The mesh raycast walks these, bounds first.
class RenderedMesh {
 public:
  virtual ~RenderedMesh() = default;
  /// The mesh as it is drawn now (a skinned mesh gives its current pose); null for none.
  virtual const Mesh* CurrentMesh() const = 0;
  /// Mesh space to world space.
  virtual Mat4 MeshToWorld() const = 0;
  /// False while hidden (disabled renderer or inactive object).
  virtual bool IsVisible() const = 0;
  /// The physics layer of the object it is on.
  virtual int MeshLayer() const = 0;
};

}  // namespace shardshot
