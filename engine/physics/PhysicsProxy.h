#pragma once
// Internal to the physics module: what one Bullet collision object stands for. The object's user
// pointer points here, so pair filtering, contacts and queries find the components behind it.
#include <cstdint>

namespace shardshot {

class Collider;
class Rigidbody;

struct PhysicsProxy {
  uint32_t id = 0;               // nonzero while registered; contact pairs remember it
  Rigidbody* body = nullptr;     // the body this object moves with; null for a static collider
  Collider* collider = nullptr;  // the one collider it stands for; null for a compound body
  int layer = 0;                 // the layer the collision matrix reads
  bool dynamic = false;          // a body that is not kinematic
  bool trigger = false;
};

}  // namespace shardshot
