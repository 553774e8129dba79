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
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

namespace shardshot {

class Component;
class Engine;
class Collider;
class PhysicsWorldImpl;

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
  const Vec3& Gravity() const;

  /// Whether objects on layers a and b collide (both ways). By default every pair does, except
  /// that debris (layer 10) meets only the ground (layer 9) and other debris.
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;
  /// The layers that `layer` collides with, as a mask (for instance, to aim past debris).
  unsigned CollisionMask(int layer) const;

  /// Whether queries report trigger volumes when they are not told (on by default).
  void SetQueriesHitTriggers(bool on);
  bool QueriesHitTriggers() const;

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
  /// Of those bodies, the moving ones the simulation has not put to sleep (counted on each call,
  /// one look per body).
  size_t AwakeBodyCount() const;

 private:
  friend class PhysicsWorldImpl;
  std::unique_ptr<PhysicsWorldImpl> _impl;  // the Bullet world and what is placed in it
};

}  // namespace shardshot
