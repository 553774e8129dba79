#pragma once
// A collider gives its object a shape in the physics world. On an object with a Rigidbody, or on
// a child of one without a body of its own, it is part of that body's shape; otherwise it is
// static. A trigger reports overlaps through OnTriggerEnter/Stay/Exit instead of blocking.
// A collider sits on its object's layer and takes its transform's scale; disabling it, or
// deactivating its object, takes it out of the world until it is back.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Mesh.h"
#include "engine/physics/PhysicsProxy.h"

class btCollisionShape;
class btCollisionObject;

namespace shardshot {

class PhysicsWorldImpl;
class Rigidbody;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  void Describe(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  bool IsTrigger() const { return _isTrigger; }
  /// A trigger reports overlaps and does not block.
  void SetIsTrigger(bool trigger);
  /// The world-space box around the collider as its transform is now.
  virtual shardshot::Bounds Bounds() const = 0;
  /// The body this collider is part of (its object's or the nearest ancestor's), or null.
  Rigidbody* AttachedRigidbody() const;
  /// Colliders are numbered as they are created; queries return them in this order.
  uint64_t CreationOrder() const { return _creationOrder; }

 protected:
  /// Shape parameters changed: the shape is rebuilt at the next physics sync.
  void ShapeChanged();
  /// Logs a fault of an authored value, naming the object and the field.
  void WarnField(std::string_view field, std::string_view fault) const;
  /// The world box around a box given in the object's local space.
  shardshot::Bounds LocalBoxToWorld(const Vec3& min, const Vec3& max) const;

 private:
  friend class PhysicsWorldImpl;
  friend class PhysicsContacts;
  friend class Rigidbody;

  /// A Bullet shape for this collider under a world scale, centred on ShapeCenter(); null if
  /// the collider has nothing to collide with yet.
  virtual std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale) const = 0;
  /// The shape's centre in the object's local space.
  virtual Vec3 ShapeCenter() const = 0;
  /// The shape's volume under a world scale, which weights the body's centre of mass.
  virtual float Volume(const Vec3& scale) const = 0;
  /// Reports and repairs authored values that make no shape (negative sizes and the like).
  virtual void CheckAuthored() {}

  /// Where the collider is in Bullet: nowhere, as an object of its own (static, or a trigger
  /// that follows its body), or as part of its body's shape.
  enum class Placement { Out, Static, Follower, Solid };

  bool _isTrigger = false;
  uint64_t _creationOrder;

  PhysicsWorldImpl* _world = nullptr;  // set while registered
  Placement _placement = Placement::Out;
  Rigidbody* _body = nullptr;      // the body it follows or is part of
  std::unique_ptr<btCollisionShape> _shape;
  std::unique_ptr<btCollisionObject> _own;  // static or follower object
  PhysicsProxy _proxy;             // the own object's proxy
  Vec3 _shapeScale{0};             // the scale _shape was built for
  bool _shapeDirty = true;
  unsigned _syncedVersion = 0;     // transform version last taken in
  int _syncedLayer = 0;
  int _listIndex = -1;             // in the world's collider list
  int _dirtyIndex = -1;            // in the world's list of colliders to place again
  int _childIndex = -1;            // in its body's shape
  bool _onBodyObject = false;      // part of the body on its own object: moves as the body does
};

}  // namespace shardshot
