/*
 * Keeps a Bullet hinge constraint in step with the component's settings and its two bodies.
 * Setters go through Changed, which drops the constraint and marks the joint dirty, and Build
 * makes a new one. The first successful Build captures the anchor and axis on the connected side,
 * and later ones reuse them until _captured is cleared. Build needs _world set and both bodies in
 * that same world.
 */
#include "engine/physics/HingeJoint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace shardshot {

HingeJoint::HingeJoint() = default;

HingeJoint::~HingeJoint() = default;

void HingeJoint::Describe(Fields& f) {
  f("connectedBody", _connectedBody);
  f("anchor", _anchor, Between(-100000, 100000));
  f("axis", _axis, Between(-1, 1));
  f("enableCollision", _enableCollision);
}

void HingeJoint::OnEnable() {
  _captured = false;  // a joint switched on holds the bodies where they are now
  _warned = false;
  if (PhysicsWorldImpl* world = PhysicsWorldImpl::For(*this)) world->Register(*this);
}

void HingeJoint::OnDisable() {
  if (_world) _world->Unregister(*this);
}

void HingeJoint::OnDestroy() {
  if (_world) _world->Unregister(*this);
}

void HingeJoint::SetConnectedBody(Rigidbody* body) {
  _connectedBody = MakeRef(body);
  _captured = false;
  Changed();
}

void HingeJoint::SetAnchor(const Vec3& anchor) {
  _anchor = anchor;
  _captured = false;
  Changed();
}

void HingeJoint::SetAxis(const Vec3& axis) {
  _axis = axis;
  _captured = false;
  Changed();
}

void HingeJoint::SetEnableCollision(bool on) {
  _enableCollision = on;
  // Leaves _captured alone, unlike the other setters: the hinge's geometry has not changed, so the
  // rebuilt constraint must hold the bodies where the old one did.
  Changed();
}

void HingeJoint::Changed() {
  if (!_world) return;
  // The old constraint stops holding at once, so IsHolding is false until Build succeeds again.
  Remove();
  _world->MarkDirty(*this);
}

void HingeJoint::Build() {
  // Comes first so that each early return below leaves the joint holding nothing.
  Remove();
  Rigidbody* a = GetComponent<Rigidbody>();
  Rigidbody* b = _connectedBody.Get();
  if (!a || b == a) {
    if (!_warned)
      Log::Warning("HingeJoint on '{}' {} and holds nothing", GetTransform().PathFromRoot(),
                   a ? "is connected to its own body" : "has no Rigidbody on its object");
    _warned = true;
    return;
  }
  if (!a->_inWorld || a->_world != _world) return;
  if (b && (!b->_inWorld || b->_world != _world)) return;
  // No body now, though there was one at capture. Going on would tie the joint to the world and
  // read _connectedAnchor, a point in the lost body's local space, as a world position.
  // SetConnectedBody(nullptr) gets past this because it clears _captured.
  if (!b && _captured && _hadConnectedBody) return;  // the connected body is gone

  const Transform& t = GetTransform();
  Vec3 anchor = t.TransformPoint(_anchor);
  Vec3 axis = math::SafeNormalize(t.Rotation() * _axis);
  if (axis == Vec3(0)) axis = math::Right;
  if (!_captured) {
    _hadConnectedBody = b != nullptr;
    _connectedAnchor = b ? b->GetTransform().InverseTransformPoint(anchor) : anchor;
    _connectedAxis = b ? b->GetTransform().InverseTransformDirection(axis) : axis;
    _captured = true;
  }
  // Taken from the capture and not from the present anchor: if the bodies have moved apart since,
  // the constraint pulls them back together instead of accepting the new offset.
  Vec3 otherAnchor = b ? b->GetTransform().TransformPoint(_connectedAnchor) : _connectedAnchor;
  Vec3 otherAxis = b ? b->GetTransform().TransformDirection(_connectedAxis) : _connectedAxis;

  // Bullet wants the pivots and axes in each body's centre-of-mass frame.
  const btTransform& frameA = a->_rb->getWorldTransform();
  btTransform frameB = b ? b->_rb->getWorldTransform() : btTransform::getIdentity();
  btRigidBody& bodyB = b ? *b->_rb : btTypedConstraint::getFixedBody();
  // Points go through the whole inverse frame, axes only through the rotation, whose transpose is
  // its inverse. For an unrotated body with its centre of mass at (3, 0, 0), a world anchor at (4,
  // 0, 0) becomes (1, 0, 0).
  _constraint = std::make_unique<btHingeConstraint>(
      *a->_rb, bodyB, frameA.inverse() * ToBt(anchor), frameB.inverse() * ToBt(otherAnchor),
      frameA.getBasis().transpose() * ToBt(axis), frameB.getBasis().transpose() * ToBt(otherAxis));
  // Bullet's second argument switches collisions between the linked bodies off, hence the
  // negation.
  _world->BulletWorld().addConstraint(_constraint.get(), !_enableCollision);
  a->_rb->activate(true);
  if (b) b->_rb->activate(true);
  _bodyA = a;
  _bodyB = b;
  _inWorld = true;
}

void HingeJoint::Remove() {
  if (_inWorld) {
    // Bullet's world keeps only a raw pointer, so the constraint must leave it before the reset
    // below destroys it. The bodies are then woken, as sleeping ones would stay put without their
    // support.
    _world->BulletWorld().removeConstraint(_constraint.get());
    if (_bodyA && _bodyA->_inWorld) _bodyA->_rb->activate(true);
    if (_bodyB && _bodyB->_inWorld) _bodyB->_rb->activate(true);
  }
  _constraint.reset();
  _inWorld = false;
  _bodyA = _bodyB = nullptr;
}

}  // namespace shardshot
