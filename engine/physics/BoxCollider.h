#pragma once
// A box collider: an axis-aligned box in its object's local space, scaled with the transform.
#include "engine/physics/Collider.h"

namespace shardshot {

class BoxCollider : public Collider {
  SHARDSHOT_COMPONENT(BoxCollider)
 public:
  BoxCollider() = default;
  BoxCollider(const Vec3& center, const Vec3& size) : _center(center), _size(size) {}

  void Describe(Fields& f) override;
  const Vec3& Center() const { return _center; }
  void SetCenter(const Vec3& center);
  const Vec3& Size() const { return _size; }
  void SetSize(const Vec3& size);
  shardshot::Bounds Bounds() const override;

 private:
  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale) const override;
  Vec3 ShapeCenter() const override { return _center; }
  float Volume(const Vec3& scale) const override;
  void CheckAuthored() override;

  Vec3 _center{0};
  Vec3 _size{1};
};

}  // namespace shardshot
