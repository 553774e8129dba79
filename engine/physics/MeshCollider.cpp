#include "engine/physics/MeshCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

#include "engine/physics/BulletMath.h"

namespace shardshot {

void MeshCollider::SetMesh(std::shared_ptr<const Mesh> mesh) {
  _mesh = std::move(mesh);
  _points.clear();
  _localBounds = {};
  _prepared = !_mesh || _mesh->positions.empty();
  if (_prepared && HasObject()) WarnField("mesh", "is empty; the collider waits for a mesh");
  ShapeChanged();
}

void MeshCollider::Prepare() const {
  if (_prepared) return;
  _prepared = true;
  _points = _mesh->positions;
  // Voxel meshes repeat each corner once per face; the hull needs every point once.
  auto less = [](const Vec3& a, const Vec3& b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
  };
  std::sort(_points.begin(), _points.end(), less);
  _points.erase(std::unique(_points.begin(), _points.end()), _points.end());
  _localBounds = {_points[0], _points[0]};
  for (const Vec3& p : _points) _localBounds.Encapsulate(p);
  Vec3 center = _localBounds.Center();
  for (Vec3& p : _points) p -= center;
}

shardshot::Bounds MeshCollider::Bounds() const {
  Prepare();
  if (_points.empty()) {
    Vec3 p = GetTransform().Position();
    return {p, p};
  }
  return LocalBoxToWorld(_localBounds.min, _localBounds.max);
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const Vec3& scale) const {
  Prepare();
  if (_points.empty()) return nullptr;
  auto hull = std::make_unique<btConvexHullShape>();
  for (const Vec3& p : _points) hull->addPoint(ToBt(p * scale), false);
  hull->optimizeConvexHull();  // keeps only the corners of the hull
  // Bullet rounds a hull by its margin outside the points: keep that small next to the piece.
  Vec3 size = glm::abs(_localBounds.Size() * scale);
  hull->setMargin(std::clamp(0.05f * std::min({size.x, size.y, size.z}), 0.001f, 0.02f));
  hull->recalcLocalAabb();
  return hull;
}

float MeshCollider::Volume(const Vec3& scale) const {
  Prepare();
  Vec3 size = glm::abs(_localBounds.Size() * scale);
  return size.x * size.y * size.z;
}

}  // namespace shardshot
