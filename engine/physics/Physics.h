#pragma once
// Physics queries on the running engine's world, for game code:
//   if (auto hit = Physics::Raycast(ray.origin, ray.direction, 100, shootMask)) ...
// Each call goes to Physics::World(), the PhysicsWorld module of Engine::Current().
#include <optional>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/PhysicsWorld.h"

namespace shardshot {

class Physics {
 public:
  /// Every layer but 2, the layer that rays pass through.
  static constexpr unsigned DefaultRaycastLayers = Layers::All & ~Layers::Mask(Layers::IgnoreRaycast);
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  /// The physics world of the current engine; throws std::logic_error when it has none.
  static PhysicsWorld& World();

  static std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                                           unsigned layerMask = DefaultRaycastLayers,
                                           QueryTriggers triggers = QueryTriggers::UseGlobal);
  /// Every collider along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                                            unsigned layerMask = DefaultRaycastLayers,
                                            QueryTriggers triggers = QueryTriggers::UseGlobal);
  /// Colliders touching the sphere, at most `limit`, in creation order.
  static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, unsigned layerMask = Layers::All,
                                              size_t limit = PhysicsWorld::kNoLimit,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
  /// Colliders touching the capsule around the segment a-b, at most `limit`, in creation order.
  static std::vector<Collider*> OverlapCapsule(const Vec3& a, const Vec3& b, float radius,
                                               unsigned layerMask = Layers::All, size_t limit = PhysicsWorld::kNoLimit,
                                               QueryTriggers triggers = QueryTriggers::UseGlobal);
  /// The current world's gravity.
  static Vec3 Gravity() { return World().Gravity(); }
  static void SetGravity(const Vec3& gravity) { World().SetGravity(gravity); }
  /// Makes queries see transforms moved since the last physics step.
  static void SyncTransforms() { World().SyncTransforms(); }
};

}  // namespace shardshot
