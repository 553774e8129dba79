#pragma once
// A convex mesh collider: the convex hull of a mesh's positions, scaled with the transform.
// The mesh is set in code (a baked piece, a generated prop); without one the collider waits.
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace shardshot {

class MeshCollider : public Collider {
  SHARDSHOT_COMPONENT(MeshCollider)
 public:
  MeshCollider() = default;
  explicit MeshCollider(std::shared_ptr<const Mesh> mesh) { SetMesh(std::move(mesh)); }

  const std::shared_ptr<const Mesh>& GetMesh() const { return _mesh; }
  /// Uses the hull of this mesh's positions as they are now.
  void SetMesh(std::shared_ptr<const Mesh> mesh);
  shardshot::Bounds Bounds() const override;

 private:
  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale) const override;
  Vec3 ShapeCenter() const override { return _localBounds.Center(); }
  float Volume(const Vec3& scale) const override;

  std::shared_ptr<const Mesh> _mesh;
  std::vector<Vec3> _points;  // distinct positions, relative to the bounds centre
  shardshot::Bounds _localBounds;
};

}  // namespace shardshot
