/*
 * Keeps a Bullet rigid body in step with its scene object and settings. Setters store a value and
 * go through ApplySettings, which pushes the settings to Bullet together. Forces are only summed
 * until ApplyPending turns them into velocity at the next step, while a change of colliders leads
 * to Rebuild, which derives shape, centre of mass and inertia. Bullet's frame sits at the centre
 * of mass, so TakeInTransform and WriteToTransform convert between it and the object's pose, and
 * synced versions keep a written pose from being read back as a move.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/PhysicsTuning.h"

namespace shardshot {

namespace {

// Numbers stay distinct even when bodies are created on several threads; Flush sorts by them.
std::atomic<uint64_t> g_nextBody{1};

// Bullet keeps (1 - damping)^t of the velocity over t seconds; choose the damping so that one
// fixed step keeps 1 - drag * step of it.
float DampingFor(float drag) {
  if (drag <= 0) return 0;
  // With a step of 0.02 s and a drag of 5, one step keeps 0.9, fifty steps keep 0.9^50, about
  // 0.005, and the damping is about 0.995.
  float keep = 1 - drag * Time::kFixedDeltaTime;
  // Drag this strong stops the body within one step; a negative base would also break the power
  // below.
  if (keep <= 0) return 1;
  return 1 - std::pow(keep, 1 / Time::kFixedDeltaTime);
}

}  // namespace

Rigidbody::Rigidbody() : _creationOrder(g_nextBody++) {
  btRigidBody::btRigidBodyConstructionInfo info(_mass, nullptr, nullptr, ToBt(_unitInertia * _mass));
  // There is no shape yet; the first Rebuild supplies it. Bullet stores a raw pointer to _proxy,
  // through which ProxyOf finds this body.
  _rb = std::make_unique<btRigidBody>(info);
  _rb->setUserPointer(&_proxy);
  _proxy.body = this;
}

Rigidbody::~Rigidbody() = default;

void Rigidbody::Describe(Fields& f) {
  f("mass", _mass, Above(0, 1000000));
  f("drag", _drag, Between(0, 10000));
  f("angularDrag", _angularDrag, Between(0, 10000));
  f("useGravity", _useGravity);
  f("isKinematic", _isKinematic);
  f("continuousCollision", _continuous);
  f("freezeRotationX", _freezeX);
  f("freezeRotationY", _freezeY);
  f("freezeRotationZ", _freezeZ);
}

void Rigidbody::Awake() {
  std::string where = GetTransform().PathFromRoot();
  // Written as a negated test so that NaN is caught as well.
  if (!(_mass > 0)) {
    Log::Warning("Rigidbody on '{}': mass {} is not positive; using 1", where, _mass);
    _mass = 1;
  }
  if (_drag < 0) {
    Log::Warning("Rigidbody on '{}': drag {} is negative; using 0", where, _drag);
    _drag = 0;
  }
  if (_angularDrag < 0) {
    Log::Warning("Rigidbody on '{}': angularDrag {} is negative; using 0", where, _angularDrag);
    _angularDrag = 0;
  }
  // Pushes the field values into the Bullet body, which the constructor made from the defaults.
  ApplySettings();
}

void Rigidbody::OnEnable() {
  if (PhysicsWorldImpl* world = PhysicsWorldImpl::For(*this)) world->Register(*this);
}

void Rigidbody::OnDisable() {
  if (_world) _world->Unregister(*this);
}

void Rigidbody::OnDestroy() {
  // Unregister clears _world, so this does nothing when OnDisable ran before.
  if (_world) _world->Unregister(*this);
}

// ---- settings --------------------------------------------------------------------------------

void Rigidbody::SetMass(float mass) {
  if (!(mass > 0)) {
    Log::Warning("Rigidbody on '{}': mass {} is not positive; keeping {}", GetTransform().PathFromRoot(), mass, _mass);
    return;
  }
  // Inertia is stored per unit of mass, so no rebuild is needed: a unit inertia of 0.5 at mass 4
  // gives 2.
  _mass = mass;
  ApplySettings();
}

void Rigidbody::SetDrag(float drag) {
  _drag = std::max(drag, 0.0f);
  ApplySettings();
}

void Rigidbody::SetAngularDrag(float drag) {
  _angularDrag = std::max(drag, 0.0f);
  ApplySettings();
}

void Rigidbody::SetUseGravity(bool on) {
  _useGravity = on;
  ApplySettings();
  if (_inWorld && on) _rb->activate(true);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (_isKinematic == kinematic) return;
  _isKinematic = kinematic;
  // Bullet derives a velocity from kinematic moves; without the reset the body would fly on with
  // it.
  if (!kinematic) {
    _rb->setLinearVelocity(btVector3(0, 0, 0));
    _rb->setAngularVelocity(btVector3(0, 0, 0));
  }
  // Queued targets belong to kinematic movement, and TakeInTransform would otherwise pull the now
  // dynamic body to them.
  _movePosition = _moveRotation = false;
  // Bullet keeps kinematic and dynamic bodies apart: the body goes out and comes back in.
  if (_world) {
    _world->TakeOut(*this);
    _world->MarkDirty(*this);
  }
  ApplySettings();
}

void Rigidbody::SetContinuousCollision(bool on) {
  _continuous = on;
  ApplySettings();
}

void Rigidbody::SetFreezeRotation(bool x, bool y, bool z) {
  _freezeX = x;
  _freezeY = y;
  _freezeZ = z;
  ApplySettings();
}

void Rigidbody::ApplySettings() {
  btRigidBody& rb = *_rb;
  if (_isKinematic) {
    // Zero mass means immovable to Bullet, so contacts cannot push a kinematic body.
    rb.setMassProps(0, btVector3(0, 0, 0));
  } else {
    rb.setMassProps(_mass, ToBt(_unitInertia * _mass));
  }
  // Read after setMassProps, which itself changes the static bit in these flags.
  int flags = rb.getCollisionFlags();
  rb.setCollisionFlags(_isKinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT
                                    : flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  rb.updateInertiaTensor();
  // Gravity is set per body, so that a body without it keeps none when the world's changes.
  rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rb.setGravity(_useGravity && !_isKinematic && _world ? ToBt(_world->Gravity()) : btVector3(0, 0, 0));
  rb.setDamping(DampingFor(_drag), DampingFor(_angularDrag));
  rb.setAngularFactor(btVector3(_freezeX ? 0.f : 1.f, _freezeY ? 0.f : 1.f, _freezeZ ? 0.f : 1.f));
  rb.setFriction(kPhysicsFriction);
  rb.setRestitution(0);
  rb.setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
  // Sweep a body whose step is longer than half its thinnest extent, so that it cannot pass
  // through a wall between two steps; with continuous collision on, sweep every move.
  float thinnest = 0;
  // A body without solids has nothing to sweep, and the shape is null until the first Rebuild.
  if (!_solids.empty() && rb.getCollisionShape()) {
    btVector3 min, max;
    rb.getCollisionShape()->getAabb(btTransform::getIdentity(), min, max);
    btVector3 extent = max - min;
    thinnest = std::min({extent.x(), extent.y(), extent.z()});
  }
  // For a thinnest side of 0.2 the sweep starts at moves of 0.1 per step, with a sphere of radius
  // 0.08 that fits inside the shape. A threshold of 0 turns sweeping off.
  rb.setCcdMotionThreshold(thinnest <= 0 ? 0 : _continuous ? 1e-4f : 0.5f * thinnest);
  rb.setCcdSweptSphereRadius(0.4f * thinnest);
  if (_isKinematic) {
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else if (rb.getActivationState() == DISABLE_DEACTIVATION) {
    rb.forceActivationState(ACTIVE_TAG);
  }
}

// ---- state -----------------------------------------------------------------------------------

Vec3 Rigidbody::Velocity() const { return FromBt(_rb->getLinearVelocity()); }

void Rigidbody::SetVelocity(const Vec3& velocity) {
  _rb->setLinearVelocity(ToBt(velocity));
  // Setting zero does not wake a sleeping body.
  if (_inWorld && velocity != Vec3(0)) _rb->activate(true);
}

Vec3 Rigidbody::AngularVelocity() const { return FromBt(_rb->getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(const Vec3& velocity) {
  // Frozen axes are dropped: (1, 2, 3) with x frozen becomes (0, 2, 3).
  _rb->setAngularVelocity(ToBt(velocity) * _rb->getAngularFactor());
  if (_inWorld && velocity != Vec3(0)) _rb->activate(true);
}

// Outside the world the centre is worked out from the transform and the offset found by the last
// Rebuild.
Vec3 Rigidbody::WorldCenterOfMass() const {
  if (_inWorld) return FromBt(_rb->getCenterOfMassPosition());
  Vec3 position;
  Quat rotation;
  FrameFromTransform(position, rotation);
  return position;
}

void Rigidbody::Sleep() {
  if (!_inWorld) {
    // Remembered for Rebuild, which would otherwise wake the body as it enters the world.
    _sleepRequested = true;
    return;
  }
  if (_isKinematic) return;
  _rb->setLinearVelocity(btVector3(0, 0, 0));
  _rb->setAngularVelocity(btVector3(0, 0, 0));
  _rb->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  _sleepRequested = false;
  if (_inWorld) _rb->activate(true);
}

bool Rigidbody::IsSleeping() const {
  return _inWorld ? _rb->getActivationState() == ISLAND_SLEEPING : _sleepRequested;
}

// A dynamic body is teleported through its transform, which TakeInMoves picks up. A kinematic one
// keeps a target for the next step, and the last call before that step wins.
void Rigidbody::MovePosition(const Vec3& position) {
  if (!_isKinematic) {
    GetTransform().SetPosition(position);
    return;
  }
  _movePosition = true;
  _targetPosition = position;
}

void Rigidbody::MoveRotation(const Quat& rotation) {
  if (!_isKinematic) {
    GetTransform().SetRotation(rotation);
    return;
  }
  _moveRotation = true;
  _targetRotation = glm::normalize(rotation);
}

// ---- forces ----------------------------------------------------------------------------------

void Rigidbody::QueueForStep() {
  if (_world) _world->MarkPending(*this);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (!_world) return;
  // Each mode has its own sum because ApplyPending scales them differently by mass and time. Calls
  // between two steps add up.
  switch (mode) {
    case ForceMode::Force: _force += force; break;
    case ForceMode::Acceleration: _acceleration += force; break;
    case ForceMode::Impulse: _impulse += force; break;
    case ForceMode::VelocityChange: _velocityChange += force; break;
  }
  QueueForStep();
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (!_world) return;
  switch (mode) {
    case ForceMode::Force: _torque += torque; break;
    case ForceMode::Acceleration: _angularAcceleration += torque; break;
    case ForceMode::Impulse: _angularImpulse += torque; break;
    case ForceMode::VelocityChange: _angularVelocityChange += torque; break;
  }
  QueueForStep();
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
  if (!_world) return;
  // Colliders may have changed, so the centre of mass is brought up to date before the lever arm
  // is measured.
  _world->Flush();
  // The modes that ignore mass become the push that gives the same change to this body.
  Vec3 push = force;
  if (mode == ForceMode::VelocityChange || mode == ForceMode::Acceleration) {
    // A velocity change of 3 on mass 2 becomes an impulse of 6, which ApplyPending divides by the
    // mass to get 3 again.
    push = force * _mass;
    mode = mode == ForceMode::VelocityChange ? ForceMode::Impulse : ForceMode::Force;
  }
  AddForce(push, mode);
  AddTorque(glm::cross(position - WorldCenterOfMass(), push), mode);
}

void Rigidbody::AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!_world || !(radius > 0)) return;
  _world->Flush();
  if (!_inWorld) return;
  btVector3 min, max;
  _rb->getAabb(min, max);
  // Distance is measured to the body's box, not its centre, so a blast inside the box has distance
  // 0 and full force. At distance 2 with radius 8, three quarters of the force remain.
  Vec3 nearest = glm::clamp(position, FromBt(min), FromBt(max));
  float distance = glm::length(nearest - position);
  if (distance >= radius) return;
  Vec3 center = WorldCenterOfMass();
  // A positive upwardsModifier lowers the point the push comes from, which lifts the body more. If
  // that point falls on the centre there is no direction, and the push goes straight up.
  Vec3 direction = math::SafeNormalize(center - (position - math::Up * upwardsModifier));
  if (direction == Vec3(0)) direction = math::Up;
  AddForce(direction * (force * (1 - distance / radius)), mode);
}

void Rigidbody::ClearPending() {
  _force = _acceleration = _impulse = _velocityChange = Vec3(0);
  _torque = _angularAcceleration = _angularImpulse = _angularVelocityChange = Vec3(0);
}

void Rigidbody::ApplyPending(float dt) {
  // A kinematic body, or one outside the world, loses its queued pushes here without effect.
  if (_inWorld && !_isKinematic) {
    // The same as Bullet integrating a force over the step: v += F / m * dt before the move.
    btVector3 dv = ToBt((_force * dt + _impulse) * _rb->getInvMass() + _acceleration * dt + _velocityChange);
    btVector3 angularImpulse = ToBt(_torque * dt + _angularImpulse);
    // Torque and angular impulse are divided by the inertia in world axes; the two modes that
    // ignore mass skip that.
    btVector3 dw = _rb->getInvInertiaTensorWorld() * angularImpulse + ToBt(_angularAcceleration * dt + _angularVelocityChange);
    _rb->setLinearVelocity(_rb->getLinearVelocity() + dv * _rb->getLinearFactor());
    _rb->setAngularVelocity(_rb->getAngularVelocity() + dw * _rb->getAngularFactor());
    _rb->activate(true);
  }
  ClearPending();
}

// ---- the body in the world -------------------------------------------------------------------

void Rigidbody::FrameFromTransform(Vec3& position, Quat& rotation) const {
  const Transform& t = GetTransform();
  Quat r = t.Rotation();
  // Rebuild measures _comPosition through TransformPoint, so it already includes the scale and is
  // only rotated here.
  position = t.Position() + r * _comPosition;
  rotation = r * _comRotation;
}

void Rigidbody::Rebuild() {
  PhysicsWorldImpl& world = *_world;
  // The shape and mass are replaced below, which must not happen while Bullet holds the body.
  world.TakeOut(*this);
  std::sort(_solids.begin(), _solids.end(),
            [](const Collider* a, const Collider* b) { return a->CreationOrder() < b->CreationOrder(); });
  // Child indexes must match the order of _solids, as the compound gets its children in that order
  // and MoveChild finds them by this index.
  for (size_t i = 0; i < _solids.size(); ++i) _solids[i]->_childIndex = static_cast<int>(i);

  const Transform& t = GetTransform();
  Vec3 origin = t.Position();
  Quat toLocal = glm::inverse(t.Rotation());
  btCollisionShape* shape = &world.EmptyShape();
  _compound.reset();
  _comPosition = Vec3(0);
  _comRotation = math::Identity();
  // Stays in use for a body without solids, so that its inertia is not zero.
  _unitInertia = Vec3(1.0f / 6);
  // A single collider on a child object does not qualify, because it can be turned against the
  // body and needs a compound to hold its pose.
  if (_solids.size() == 1 && &_solids[0]->Object() == &Object()) {
    // One collider on the body's own object: its shape is the body's, centred on it.
    Collider& c = *_solids[0];
    _comPosition = toLocal * (t.TransformPoint(c.ShapeCenter()) - origin);
    shape = c._shape.get();
    btVector3 inertia;
    shape->calculateLocalInertia(1, inertia);
    _unitInertia = FromBt(inertia);
  } else if (!_solids.empty()) {
    struct Part {
      Vec3 position;
      Quat rotation;
      float weight;
    };
    std::vector<Part> parts;
    float total = 0;
    Vec3 center(0);
    for (Collider* c : _solids) {
      const Transform& ct = c->GetTransform();
      // Parts weigh by volume, as if all had the same density. The small minimum keeps the total
      // above zero for the divisions below.
      Part p{toLocal * (ct.TransformPoint(c->ShapeCenter()) - origin), glm::normalize(toLocal * ct.Rotation()),
             std::max(c->Volume(c->_shapeScale), 1e-9f)};
      total += p.weight;
      center += p.position * p.weight;
      parts.push_back(p);
    }
    // Volumes 1 and 3 at x = 0 and x = 4 put the centre at 12 / 4 = 3.
    _comPosition = center / total;
    _compound = std::make_unique<btCompoundShape>(_solids.size() > 8, static_cast<int>(_solids.size()));
    // Each part's own inertia turned into the body frame, plus its offset (parallel axes).
    Vec3 inertia(0);
    for (size_t i = 0; i < parts.size(); ++i) {
      const Part& p = parts[i];
      Vec3 offset = p.position - _comPosition;
      _compound->addChildShape(ToBt(offset, p.rotation), _solids[i]->_shape.get());
      btVector3 own;
      _solids[i]->_shape->calculateLocalInertia(1, own);
      glm::mat3 turn = glm::mat3_cast(p.rotation);
      float share = p.weight / total;
      // Only the diagonal is worked out, since Bullet takes the inertia as three numbers. In the
      // example above the offsets are -3 and 1 with shares 0.25 and 0.75, which adds 0.25 * 9 +
      // 0.75 * 1 = 3 about y and z, and nothing about x.
      for (int k = 0; k < 3; ++k) {
        float turned = 0;
        for (int j = 0; j < 3; ++j) turned += turn[j][k] * turn[j][k] * own[j];
        inertia[k] += share * (turned + glm::dot(offset, offset) - offset[k] * offset[k]);
      }
    }
    // Bullet reads an inertia of zero as an axis that cannot turn, so each is kept just above it.
    _unitInertia = glm::max(inertia, Vec3(1e-8f));
    shape = _compound.get();
  }
  // Set before ApplySettings, which measures this shape for the sweep and uses the new
  // _unitInertia.
  _rb->setCollisionShape(shape);
  ApplySettings();
  Vec3 position;
  Quat rotation;
  FrameFromTransform(position, rotation);
  _rb->setCenterOfMassTransform(ToBt(position, rotation));

  int layer = Object().Layer();
  _proxy.body = this;
  // With several solids this is null, and ColliderAt looks the part up by its child index.
  _proxy.collider = _solids.size() == 1 ? _solids[0] : nullptr;
  _proxy.layer = layer >= 0 && layer < Layers::Count ? layer : 0;
  _proxy.dynamic = !_isKinematic;
  _proxy.trigger = false;
  SHARDSHOT_ASSERT(!_rb->getBroadphaseHandle(), "a body handed to Bullet while Bullet still holds it");
  world.BulletWorld().addRigidBody(_rb.get(), kAllGroups, kAllGroups);
  _inWorld = true;
  if (!_isKinematic) {
    // Entering the world wakes the body unless Sleep was called while it was out. Its velocity is
    // otherwise kept, as it lives in _rb.
    if (_sleepRequested) {
      _rb->setLinearVelocity(btVector3(0, 0, 0));
      _rb->setAngularVelocity(btVector3(0, 0, 0));
      _rb->setActivationState(ISLAND_SLEEPING);
    } else {
      _rb->activate(true);
    }
  }
  _sleepRequested = false;
  // Records what was just placed, so that the next TakeInMoves does not take it for a move.
  _syncedVersion = t.WorldVersion();
  _syncedLayer = layer;
  for (Collider* c : _solids) c->_syncedVersion = c->GetTransform().WorldVersion();
  for (Collider* c : _followers) world.PoseOwnObject(*c);
}

void Rigidbody::TakeInTransform() {
  const Transform& t = GetTransform();
  // A queued target wins over the transform, separately for position and rotation.
  Vec3 position = _movePosition ? _targetPosition : t.Position();
  Quat rotation = _moveRotation ? _targetRotation : t.Rotation();
  btTransform pose = ToBt(position + rotation * _comPosition, rotation * _comRotation);
  if (_isKinematic) {
    _rb->setWorldTransform(pose);  // Bullet takes the body's velocity from this move
  } else {
    _rb->setCenterOfMassTransform(pose);  // a teleport: the velocity stays as it was
    _rb->activate(true);
  }
  _world->BulletWorld().updateSingleAabb(_rb.get());
  // With a target queued the transform has not arrived yet; WriteToTransform records the version
  // once it has.
  if (!_movePosition && !_moveRotation) _syncedVersion = t.WorldVersion();
}

void Rigidbody::WriteToTransform() {
  Transform& t = GetTransform();
  if (_isKinematic) {
    Vec3 position = _movePosition ? _targetPosition : t.Position();
    Quat rotation = _moveRotation ? _targetRotation : t.Rotation();
    _movePosition = _moveRotation = false;
    t.SetPositionAndRotation(position, rotation);
  } else {
    const btTransform& pose = _rb->getWorldTransform();
    // The inverse of FrameFromTransform: with a centre offset of (0, 1, 0), no turn and Bullet's
    // origin at y = 5, the object goes to y = 4.
    Quat rotation = glm::normalize(FromBt(pose.getRotation()) * glm::inverse(_comRotation));
    t.SetPositionAndRotation(FromBt(pose.getOrigin()) - rotation * _comPosition, rotation);
  }
  // Without this the body's own write would look like a teleport on the next step and wake it each
  // time, so it could never fall asleep.
  _syncedVersion = t.WorldVersion();
  for (Collider* c : _solids)
    if (!c->_onBodyObject) c->_syncedVersion = c->GetTransform().WorldVersion();
  // Followers have their own Bullet objects, which do not move with the body's and are posed again
  // here.
  for (Collider* c : _followers) {
    _world->PoseOwnObject(*c);
    c->_syncedVersion = c->GetTransform().WorldVersion();
  }
}

void Rigidbody::MoveChild(Collider& c) {
  // There is no compound when the body uses a single shape directly, and the index is -1 until
  // Rebuild has run.
  if (!_compound || c._childIndex < 0 || c._childIndex >= _compound->getNumChildShapes()) return;
  const Transform& t = GetTransform();
  const Transform& ct = c.GetTransform();
  Quat toLocal = glm::inverse(t.Rotation());
  // Measured from the centre of mass of the last Rebuild; moving a part changes neither that
  // centre nor the inertia.
  Vec3 offset = toLocal * (ct.TransformPoint(c.ShapeCenter()) - t.Position()) - _comPosition;
  _compound->updateChildTransform(c._childIndex, ToBt(offset, glm::normalize(toLocal * ct.Rotation())), true);
  if (_inWorld) _world->BulletWorld().updateSingleAabb(_rb.get());
}

}  // namespace shardshot
