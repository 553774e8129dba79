#pragma once
// What one shot's aim ray hit, captured at the shot and handed to its resolution later.
#include "engine/core/Ref.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"

namespace shardshot {

class BulletUc;
class GunUc;

struct ShotHit {
  Ref<SceneObject> hitObject;  // the hit collider's object; empty once it is destroyed
  RaycastHit hit;              // the record as the ray saw it (its pointers may go stale)
  Ray ray;
  float distance = 0;          // from the gun to the hit object's position
  Ref<GunUc> gun;              // the gun that fired
  Ref<BulletUc> bullet;        // the shot's bullet; empty when none was spawned
};

}  // namespace shardshot
