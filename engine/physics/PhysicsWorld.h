#pragma once
// The physics world of the running scene, on Bullet. Add it to the engine once:
//   engine.AddModule(std::make_unique<PhysicsWorld>());
// Each fixed step it takes in what game code moved (kinematic bodies, teleported bodies, static
// colliders), steps the simulation by exactly the fixed step, writes the moving bodies' poses
// back to their transforms, then calls the contact and trigger call-ins on both objects of every
// pair. The world is emptied when a scene unloads, so each scene has its own (gravity included);
// objects that survive the load come back into the new one.
//
// Queries see the bodies as of the last step, plus everything added, removed or changed since;
// SyncTransforms() makes them see transforms moved since the last step too.
#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

class btCollisionShape;
class btDiscreteDynamicsWorld;
class btTransform;

namespace shardshot {

class Component;
class Engine;
class Collider;
class Rigidbody;
class HingeJoint;

class PhysicsWorld : public EngineModule {
 public:
  static constexpr Vec3 kDefaultGravity{0, -9.81f, 0};
  /// A step is simulated in equal parts of at most 0.02 s, but never in more than this many.
  static constexpr int kMaxSubsteps = 4;
  static constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();

  PhysicsWorld();
  ~PhysicsWorld() override;

  /// The physics module of an engine, or null when it has none.
  static PhysicsWorld* Of(const Engine& engine);
  /// The world a physics component joins; says once per engine when there is none.
  static PhysicsWorld* For(const Component& component);

  /// One physics step of exactly dt seconds, with its contact and trigger call-ins.
  void FixedStep(Engine& engine, float dt) override;
  /// Empties the world for the next scene.
  void BeforeSceneUnload(Engine& engine) override;

  /// Gravity of this scene's world; (0, -9.81, 0) until set.
  void SetGravity(const Vec3& gravity);
  const Vec3& Gravity() const { return _gravity; }

  /// Whether objects on layers a and b collide (both ways). By default every pair does, except
  /// that debris (layer 10) meets only the ground (layer 9) and other debris.
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;
  /// The layers that `layer` collides with, as a mask (for instance, to aim past debris).
  unsigned CollisionMask(int layer) const;

  /// Whether queries report trigger volumes when they are not told (on by default).
  void SetQueriesHitTriggers(bool on) { _queriesHitTriggers = on; }
  bool QueriesHitTriggers() const { return _queriesHitTriggers; }

  /// The nearest collider along the ray on a layer of the mask, within maxDistance.
  std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                    unsigned layerMask, QueryTriggers triggers = QueryTriggers::UseGlobal);
  /// Every collider along the ray (each once), nearest first.
  std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                     unsigned layerMask, QueryTriggers triggers = QueryTriggers::UseGlobal);
  /// Colliders touching the sphere, at most `limit` of them, in creation order.
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, unsigned layerMask,
                                       size_t limit = kNoLimit, QueryTriggers triggers = QueryTriggers::UseGlobal);
  /// Colliders touching the capsule around the segment a-b, at most `limit`, in creation order.
  std::vector<Collider*> OverlapCapsule(const Vec3& a, const Vec3& b, float radius, unsigned layerMask,
                                        size_t limit = kNoLimit, QueryTriggers triggers = QueryTriggers::UseGlobal);
  /// Takes in every transform moved since the last step, so that queries see it.
  void SyncTransforms();

  /// Bodies and colliders taking part in the simulation now.
  size_t BodyCount() const;
  size_t ColliderCount() const;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class HingeJoint;
  struct Bullet;
  struct Contacts;

  void Register(Collider& c);
  void Unregister(Collider& c);
  void MarkDirty(Collider& c);
  void Register(Rigidbody& b);
  void Unregister(Rigidbody& b);
  void MarkDirty(Rigidbody& b);
  void Register(HingeJoint& j);
  void Unregister(HingeJoint& j);
  void MarkDirty(HingeJoint& j);
  void MarkPending(Rigidbody& b);

  /// Places every collider, body and joint that changed since the last flush.
  void Flush();
  void Place(Collider& c);
  void Unplace(Collider& c);
  void AddOwnObject(Collider& c);
  void PoseOwnObject(Collider& c);
  /// Takes a body out of the Bullet world, letting go of its joints and waking its neighbours.
  void TakeOut(Rigidbody& b);
  /// Takes in moved transforms and changed layers.
  void TakeInMoves();
  void WriteBack();
  void StepBullet(float dt);
  void DispatchContacts();
  /// Wakes the bodies whose boxes meet this one (things rest on what is moved or removed).
  void WakeInBox(const Vec3& min, const Vec3& max);
  void WakeAroundOwnObject(Collider& c);
  void RefilterAll();
  /// Empties the world and starts a fresh one; what is still registered is placed again.
  void Reset();
  void TakeOutEverything();
  uint32_t NextId() { return _nextId++; }
  btDiscreteDynamicsWorld& BulletWorld();
  btCollisionShape& EmptyShape();
  bool WantsTriggers(QueryTriggers t) const;
  std::vector<RaycastHit> CastRay(const Vec3& origin, const Vec3& direction, float maxDistance, unsigned layerMask,
                                  QueryTriggers triggers, bool all);
  std::vector<Collider*> Overlap(btCollisionShape& shape, const btTransform& pose, unsigned layerMask, size_t limit,
                                 QueryTriggers triggers);
  /// The id of the Bullet object a collider is in now (its own, or its body's); 0 when out.
  static uint32_t PlacedId(const Collider& c);

  std::unique_ptr<Bullet> _bt;
  std::unique_ptr<Contacts> _contacts;
  Vec3 _gravity = kDefaultGravity;
  std::array<unsigned, 32> _layerMasks{};
  bool _queriesHitTriggers = true;
  uint32_t _nextId = 1;
  unsigned _epoch = 0;  // bumped when the world is emptied, so a running dispatch stops
  uint64_t _departures = 0;  // counts colliders leaving the world, so a dispatch knows to check

  std::vector<Collider*> _colliders;
  std::vector<Rigidbody*> _bodies;
  std::vector<HingeJoint*> _joints;
  std::vector<Collider*> _dirtyColliders;
  std::vector<Rigidbody*> _dirtyBodies;
  std::vector<HingeJoint*> _dirtyJoints;
  std::vector<Rigidbody*> _pending;  // bodies with forces or moves for the next step
};

}  // namespace shardshot
