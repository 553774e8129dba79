#pragma once
// A rigid body. Its shape is made of the colliders on its object and on children that have no
// body of their own; its centre of mass is their volume-weighted centre, worked out whenever that
// set of colliders changes (parts that move under the body keep it). A dynamic body moves
// under gravity, forces and contacts and its pose is written back to its transform each physics
// step (the world pose, also when parented). A kinematic body follows its transform (or
// MovePosition/MoveRotation) and pushes dynamic bodies without being pushed. Velocities are in
// world space, angular ones in radians per second. Forces are taken at the next physics step.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsProxy.h"

class btRigidBody;
class btCompoundShape;

namespace shardshot {

class Collider;
class PhysicsWorldImpl;

/// How AddForce, AddTorque and AddForceAtPosition read their vector.
enum class ForceMode {
  Force,           // newtons (newton-metres), spread over the next step, divided by mass
  Acceleration,    // units per second squared, spread over the next step, mass ignored
  Impulse,         // newton-seconds, all at once, divided by mass
  VelocityChange,  // units (radians) per second, all at once, mass ignored
};

class Rigidbody : public Component {
  SHARDSHOT_COMPONENT(Rigidbody)
 public:
  Rigidbody();
  ~Rigidbody() override;

  void Describe(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  float Mass() const { return _mass; }
  /// Mass in kilograms; values at or below zero are refused with a warning.
  void SetMass(float mass);
  float Drag() const { return _drag; }
  /// Linear drag: each 0.02 s step keeps 1 - drag * 0.02 of the velocity.
  void SetDrag(float drag);
  float AngularDrag() const { return _angularDrag; }
  void SetAngularDrag(float drag);
  bool UseGravity() const { return _useGravity; }
  void SetUseGravity(bool on);
  bool IsKinematic() const { return _isKinematic; }
  /// Kinematic bodies follow their transform; turning this off starts the body at rest.
  void SetIsKinematic(bool kinematic);
  bool ContinuousCollision() const { return _continuous; }
  /// Sweeps every move; without it small fast bodies are still swept when they move more than
  /// half their thickness in a step.
  void SetContinuousCollision(bool on);
  /// Locks rotation about the world x, y and z axes.
  void SetFreezeRotation(bool x, bool y, bool z);
  void SetFreezeRotation(bool all) { SetFreezeRotation(all, all, all); }
  bool FreezeRotationX() const { return _freezeX; }
  bool FreezeRotationY() const { return _freezeY; }
  bool FreezeRotationZ() const { return _freezeZ; }

  Vec3 Velocity() const;
  void SetVelocity(const Vec3& velocity);
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(const Vec3& velocity);
  /// The centre of mass in world space.
  Vec3 WorldCenterOfMass() const;

  /// Pushes the body at its centre of mass.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  /// Turns the body about its centre of mass.
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  /// Pushes at a world point: the push at the centre plus the turn it causes.
  void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
  /// Pushes away from `position` (lowered by `upwardsModifier` to lift the body) with
  /// force * (1 - d / radius), d being the distance from `position` to the nearest point of the
  /// body's bounds; nothing at or beyond the radius.
  void AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  /// Puts the body to rest until something touches or pushes it.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  /// Moves a kinematic body to this pose during the next step, pushing what is in the way (a
  /// dynamic body is simply placed there).
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  /// The colliders that make up the body's shape, in creation order (as of the last sync).
  const std::vector<Collider*>& Colliders() const { return _solids; }

 private:
  friend class PhysicsWorldImpl;
  friend class PhysicsContacts;
  friend class Collider;
  friend class HingeJoint;

  // Used by the world.
  void Rebuild();
  void ApplyPending(float dt);
  void TakeInTransform();
  void WriteToTransform();
  /// A child collider of a compound body moved under it.
  void MoveChild(Collider& c);
  void ApplySettings();
  /// The body frame (centre of mass) in world space, from the transform as it is now.
  void FrameFromTransform(Vec3& position, Quat& rotation) const;
  void QueueForStep();
  void ClearPending();

  // Authored.
  float _mass = 1;
  float _drag = 0;
  float _angularDrag = 0.05f;
  bool _useGravity = true;
  bool _isKinematic = false;
  bool _continuous = false;
  bool _freezeX = false, _freezeY = false, _freezeZ = false;

  uint64_t _creationOrder;
  PhysicsWorldImpl* _world = nullptr;  // set while registered
  std::unique_ptr<btRigidBody> _rb;
  std::unique_ptr<btCompoundShape> _compound;
  PhysicsProxy _proxy;
  std::vector<Collider*> _solids;     // the shape's parts, in creation order
  std::vector<Collider*> _followers;  // trigger colliders that move with the body
  Vec3 _comPosition{0};               // body frame in the object's unscaled local frame
  Quat _comRotation = math::Identity();
  Vec3 _unitInertia{1.0f / 6};        // per kilogram, about the body frame's axes
  bool _inWorld = false;
  Vec3 _stepStartVelocity{0};         // what contacts report: the velocity the body met them with
  unsigned _syncedVersion = 0;
  int _syncedLayer = 0;
  int _listIndex = -1;
  int _dirtyIndex = -1;
  int _pendingIndex = -1;

  // Taken at the next step.
  Vec3 _force{0}, _acceleration{0}, _impulse{0}, _velocityChange{0};
  Vec3 _torque{0}, _angularAcceleration{0}, _angularImpulse{0}, _angularVelocityChange{0};
  bool _movePosition = false, _moveRotation = false;
  Vec3 _targetPosition{0};
  Quat _targetRotation = math::Identity();
  bool _sleepRequested = false;
};

}  // namespace shardshot
