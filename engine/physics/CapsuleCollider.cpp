/*
 * Turns a centre, radius, tip-to-tip height and axis into world bounds, a Bullet shape and a
 * volume. All three get their dimensions from ScaledSize, so they agree under uneven scale. Bounds
 * reaches it through WorldSegment, which also applies the object's rotation and position. A setter
 * stores its value first and then announces the change.
 */
#include "engine/physics/CapsuleCollider.h"

#include <btBulletCollisionCommon.h>

#include <string>

#include "engine/core/Fields.h"

namespace shardshot {

namespace {
constexpr float kMinCapsuleRadius = 1e-4f;
}

void CapsuleCollider::Describe(Fields& f) {
  Collider::Describe(f);
  f("center", _center, Between(-100000, 100000));
  f("radius", _radius, Above(0, 10000));
  f("height", _height, Between(0, 10000));
  f("direction", _direction, Between(0, 2));
}

void CapsuleCollider::CheckAuthored() {
  if (_radius < 0) {
    WarnField("radius", "is negative; using its absolute value");
    _radius = -_radius;
  }
  if (_height < 0) {
    WarnField("height", "is negative; using its absolute value");
    _height = -_height;
  }
  if (_direction < 0 || _direction > 2) {
    WarnField("direction", std::to_string(_direction) + " is not 0, 1 or 2 (x, y or z); using 1");
    _direction = 1;
  }
}

void CapsuleCollider::SetCenter(const Vec3& center) {
  _center = center;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
  _radius = radius;
  CheckAuthored();
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  _height = height;
  CheckAuthored();
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
  // Checked before storing, so a bad value leaves the old axis and its shape in place;
  // CheckAuthored has no earlier value to return to and falls back to 1.
  if (direction < 0 || direction > 2) {
    WarnField("direction", std::to_string(direction) + " is not 0, 1 or 2 (x, y or z); keeping " +
                               std::to_string(_direction));
    return;
  }
  _direction = direction;
  ShapeChanged();
}

// The constructor stores the direction unchecked, so the clamp keeps vector indexing in range
// until CheckAuthored has run.
int CapsuleCollider::Axis() const { return std::clamp(_direction, 0, 2); }

void CapsuleCollider::ScaledSize(const Vec3& scale, float& radius, float& halfSegment) const {
  Vec3 s = glm::abs(scale);
  int axis = Axis();
  // The cross-section stays round, so the larger of the two sideways scales sets the radius. With
  // radius 0.5, height 2, direction 1 and scale (2, 3, 1), the radius becomes 1 and the half
  // segment 2 * 3 * 0.5 - 1 = 2. A height too short for its caps stops at 0, a sphere.
  float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  radius = std::max(_radius * across, kMinCapsuleRadius);
  halfSegment = std::max(_height * s[axis] * 0.5f - radius, 0.0f);
}

void CapsuleCollider::WorldSegment(Vec3& a, Vec3& b, float& radius) const {
  const Transform& t = GetTransform();
  float half;
  ScaledSize(t.LossyScale(), radius, half);
  Vec3 local(0);
  local[Axis()] = 1;
  Vec3 along = t.Rotation() * local * half;
  Vec3 center = t.TransformPoint(_center);
  a = center - along;
  b = center + along;
}

shardshot::Bounds CapsuleCollider::Bounds() const {
  Vec3 a, b;
  float r;
  WorldSegment(a, b, r);
  return {glm::min(a, b) - Vec3(r), glm::max(a, b) + Vec3(r)};
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const Vec3& scale) const {
  float radius, half;
  ScaledSize(scale, radius, half);
  // Bullet's capsule height is the distance between the cap centres, without the caps, so it gets
  // twice the half segment and not _height.
  switch (Axis()) {
    case 0: return std::make_unique<btCapsuleShapeX>(radius, 2 * half);
    case 2: return std::make_unique<btCapsuleShapeZ>(radius, 2 * half);
    default: return std::make_unique<btCapsuleShape>(radius, 2 * half);
  }
}

float CapsuleCollider::Volume(const Vec3& scale) const {
  float radius, half;
  ScaledSize(scale, radius, half);
  return math::Pi * radius * radius * (2 * half) + 4.0f / 3.0f * math::Pi * radius * radius * radius;
}

}  // namespace shardshot
