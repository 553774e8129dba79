#pragma once
// A convex mesh collider: the convex hull of a mesh's positions, scaled with the transform.
// The mesh is set in code (a baked piece, a generated prop); without one the collider waits.
// The hull's points are worked out only when the collider is first measured or placed in the
// world, so a collider that stays disabled (the spare one on every breakable piece) costs a
// pointer and nothing more.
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
  Vec3 ShapeCenter() const override {
    Prepare();
    return _localBounds.Center();
  }
  float Volume(const Vec3& scale) const override;
  /// Works out the points and bounds of the current mesh if that has not been done yet.
  void Prepare() const;

  std::shared_ptr<const Mesh> _mesh;
  mutable bool _prepared = true;     // the points below belong to _mesh
  mutable std::vector<Vec3> _points;  // distinct positions, relative to the bounds centre
  mutable shardshot::Bounds _localBounds;
};

}  // namespace shardshot
