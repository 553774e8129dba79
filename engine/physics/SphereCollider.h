/*
 * Declares a sphere held as a local centre and an unscaled radius. Scale is never stored: the
 * shape and volume overrides receive it as an argument and pass it through ScaledRadius.
 */
#pragma once
// A sphere collider. Under a non-uniform scale the radius follows the largest axis.
#include "engine/physics/Collider.h"

namespace shardshot {

class SphereCollider : public Collider {
  SHARDSHOT_COMPONENT(SphereCollider)
 public:
  SphereCollider() = default;
  SphereCollider(const Vec3& center, float radius) : _center(center), _radius(radius) {}

  void Describe(Fields& f) override;
  const Vec3& Center() const { return _center; }
  void SetCenter(const Vec3& center);
  float Radius() const { return _radius; }
  void SetRadius(float radius);
  shardshot::Bounds Bounds() const override;

 private:
  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale) const override;
  // Local and unscaled, unlike the radius used for the shape.
  Vec3 ShapeCenter() const override { return _center; }
  float Volume(const Vec3& scale) const override;
  void CheckAuthored() override;
  float ScaledRadius(const Vec3& scale) const;

  Vec3 _center{0};
  // Before scaling; the default gives a sphere one unit across.
  float _radius = 0.5f;
};

}  // namespace shardshot
