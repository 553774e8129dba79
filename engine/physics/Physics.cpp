/*
 * Forwards each static query to the physics module of the engine that is current when the call is
 * made, so no world pointer is kept between calls. The queries go through World(), which turns a
 * missing module into an exception, so an empty result means that nothing was hit and not that
 * there is no physics.
 */
#include "engine/physics/Physics.h"

#include <stdexcept>

#include "engine/core/Engine.h"

namespace shardshot {

PhysicsWorld& Physics::World() {
  PhysicsWorld* world = PhysicsWorld::Of(Engine::Current());
  // Thrown before the dereference below, so the returned reference is never bound to null.
  if (!world) throw std::logic_error("the engine has no PhysicsWorld module (engine.AddModule(std::make_unique<PhysicsWorld>()))");
  return *world;
}

std::optional<RaycastHit> Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                           unsigned layerMask, QueryTriggers triggers) {
  return World().Raycast(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            unsigned layerMask, QueryTriggers triggers) {
  return World().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, unsigned layerMask, size_t limit,
                                              QueryTriggers triggers) {
  return World().OverlapSphere(center, radius, layerMask, limit, triggers);
}

std::vector<Collider*> Physics::OverlapCapsule(const Vec3& a, const Vec3& b, float radius, unsigned layerMask,
                                               size_t limit, QueryTriggers triggers) {
  return World().OverlapCapsule(a, b, radius, layerMask, limit, triggers);
}

}  // namespace shardshot
