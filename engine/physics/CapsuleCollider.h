#pragma once
// A capsule collider: a cylinder with half-sphere caps along one local axis (direction 0, 1, 2 =
// x, y, z). Height runs from cap tip to cap tip; a height below twice the radius gives a sphere.
#include "engine/physics/Collider.h"

namespace shardshot {

class CapsuleCollider : public Collider {
  SHARDSHOT_COMPONENT(CapsuleCollider)
 public:
  CapsuleCollider() = default;
  CapsuleCollider(const Vec3& center, float radius, float height, int direction = 1)
      : _center(center), _radius(radius), _height(height), _direction(direction) {}

  void Describe(Fields& f) override;
  const Vec3& Center() const { return _center; }
  void SetCenter(const Vec3& center);
  float Radius() const { return _radius; }
  void SetRadius(float radius);
  float Height() const { return _height; }
  void SetHeight(float height);
  int Direction() const { return _direction; }
  /// 0, 1 or 2 for the local x, y or z axis; other values are refused with a warning.
  void SetDirection(int direction);
  shardshot::Bounds Bounds() const override;
  /// The centres of the two caps in world space, and the radius there.
  void WorldSegment(Vec3& a, Vec3& b, float& radius) const;

 private:
  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale) const override;
  Vec3 ShapeCenter() const override { return _center; }
  float Volume(const Vec3& scale) const override;
  void CheckAuthored() override;
  int Axis() const;
  void ScaledSize(const Vec3& scale, float& radius, float& halfSegment) const;

  Vec3 _center{0};
  float _radius = 0.5f;
  float _height = 2.0f;
  int _direction = 1;
};

}  // namespace shardshot
