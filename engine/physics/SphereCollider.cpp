/*
 * Turns an authored local centre and radius into a Bullet sphere, world bounds and a volume.
 * Bounds, CreateShape and Volume all take their radius from ScaledRadius, so they agree for the
 * same scale. The setters store the new value and then call ShapeChanged.
 */
#include "engine/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/Fields.h"

namespace shardshot {

namespace {
constexpr float kMinSphereRadius = 1e-4f;
}

void SphereCollider::Describe(Fields& f) {
  Collider::Describe(f);
  f("center", _center, Between(-100000, 100000));
  f("radius", _radius, Above(0, 10000));
}

void SphereCollider::CheckAuthored() {
  if (_radius < 0) {
    WarnField("radius", "is negative; using its absolute value");
    _radius = -_radius;
  }
}

void SphereCollider::SetCenter(const Vec3& center) {
  _center = center;
  ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  _radius = radius;
  // Runs before ShapeChanged, so the shape is told of a radius whose sign is already corrected.
  CheckAuthored();
  ShapeChanged();
}

float SphereCollider::ScaledRadius(const Vec3& scale) const {
  Vec3 s = glm::abs(scale);
  // Absolute values let a mirrored axis count: radius 0.5 under scale (1, -3, 2) gives 1.5. The
  // floor keeps a zero radius or scale from giving a sphere of no size.
  return std::max(_radius * std::max({s.x, s.y, s.z}), kMinSphereRadius);
}

shardshot::Bounds SphereCollider::Bounds() const {
  Vec3 center = GetTransform().TransformPoint(_center);
  float r = ScaledRadius(GetTransform().LossyScale());
  return {center - Vec3(r), center + Vec3(r)};
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const Vec3& scale) const {
  return std::make_unique<btSphereShape>(ScaledRadius(scale));
}

float SphereCollider::Volume(const Vec3& scale) const {
  float r = ScaledRadius(scale);
  return 4.0f / 3.0f * math::Pi * r * r * r;
}

}  // namespace shardshot
