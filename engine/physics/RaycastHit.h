#pragma once
// What a physics raycast found, and whether queries see trigger volumes.
#include "engine/core/Math.h"

namespace shardshot {

class Collider;
class Rigidbody;
class SceneObject;

struct RaycastHit {
  Collider* collider = nullptr;
  SceneObject* object = nullptr;   // the collider's object
  Rigidbody* rigidbody = nullptr;  // the body the collider belongs to; null for a static one
  Vec3 point{0};                   // where the ray met the surface, in world space
  Vec3 normal{0};                  // the surface normal there, facing the ray's origin side
  float distance = 0;              // from the ray's origin along its direction
};

/// Whether a query reports trigger volumes; UseGlobal follows PhysicsWorld::QueriesHitTriggers().
enum class QueryTriggers { UseGlobal, Ignore, Collide };

}  // namespace shardshot
