#pragma once
// A hinge: holds its object's body to a connected body, or to the world when there is none, so
// that the two only turn about one axis through one point. The anchor and axis are in the
// object's local space; the connected side is fixed where the anchor is when the joint first
// holds. Disabling or destroying the joint lets the bodies go.
#include <memory>

#include "engine/core/Component.h"

class btHingeConstraint;

namespace shardshot {

class PhysicsWorldImpl;
class Rigidbody;

class HingeJoint : public Component {
  SHARDSHOT_COMPONENT(HingeJoint)
 public:
  HingeJoint();
  ~HingeJoint() override;

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  Rigidbody* ConnectedBody() const { return _connectedBody.Get(); }
  /// The body held at the other end; null holds to the world.
  void SetConnectedBody(Rigidbody* body);
  const Vec3& Anchor() const { return _anchor; }
  void SetAnchor(const Vec3& anchor);
  const Vec3& Axis() const { return _axis; }
  void SetAxis(const Vec3& axis);
  bool EnableCollision() const { return _enableCollision; }
  /// Whether the two bodies still collide with each other (off by default).
  void SetEnableCollision(bool on);
  /// True while the joint holds in the physics world.
  bool IsHolding() const { return _inWorld; }

 private:
  friend class PhysicsWorldImpl;
  void Changed();
  /// Builds and adds the constraint, unless a body it needs is not in the world.
  void Build();
  void Remove();
  bool Uses(const Rigidbody& body) const { return _bodyA == &body || _bodyB == &body; }

  Ref<Rigidbody> _connectedBody;
  bool _hadConnectedBody = false;
  Vec3 _anchor{0};
  Vec3 _axis{1, 0, 0};
  bool _enableCollision = false;

  PhysicsWorldImpl* _world = nullptr;
  std::unique_ptr<btHingeConstraint> _constraint;
  bool _inWorld = false;
  Rigidbody* _bodyA = nullptr;
  Rigidbody* _bodyB = nullptr;
  bool _warned = false;        // a fault of its setup was logged
  bool _captured = false;      // the connected side's anchor and axis below are set
  Vec3 _connectedAnchor{0};    // in the connected object's local space, or the world's
  Vec3 _connectedAxis{1, 0, 0};
  int _listIndex = -1;
  int _dirtyIndex = -1;
};

}  // namespace shardshot
