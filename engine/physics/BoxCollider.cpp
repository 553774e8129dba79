/*
 * Feeds one local centre and size to the world bounds, to Bullet's box and to the volume, with
 * negative sizes made positive before a changed shape is announced.
 */
#include "engine/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/Fields.h"
#include "engine/physics/BulletMath.h"

namespace shardshot {

namespace {
constexpr float kMinHalfExtent = 1e-4f;
}

void BoxCollider::Describe(Fields& f) {
  Collider::Describe(f);
  f("center", _center, Between(-100000, 100000));
  f("size", _size, Between(0, 10000));
}

void BoxCollider::CheckAuthored() {
  if (glm::any(glm::lessThan(_size, Vec3(0)))) {
    WarnField("size", "has a negative side; using its absolute value");
    _size = glm::abs(_size);
  }
}

void BoxCollider::SetCenter(const Vec3& center) {
  _center = center;
  ShapeChanged();
}

void BoxCollider::SetSize(const Vec3& size) {
  _size = size;
  CheckAuthored();
  ShapeChanged();
}

shardshot::Bounds BoxCollider::Bounds() const {
  return LocalBoxToWorld(_center - _size * 0.5f, _center + _size * 0.5f);
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const Vec3& scale) const {
  // The absolute value undoes a mirrored scale, and the minimum keeps a flat side from getting a
  // zero extent: size (2, 0, 4) under scale (-1, 1, 1) gives half extents (1, 0.0001, 2).
  Vec3 half = glm::max(glm::abs(_size * scale) * 0.5f, Vec3(kMinHalfExtent));
  return std::make_unique<btBoxShape>(ToBt(half));
}

float BoxCollider::Volume(const Vec3& scale) const {
  Vec3 size = glm::abs(_size * scale);
  return size.x * size.y * size.z;
}

}  // namespace shardshot
