#pragma once
// What one shot's aim ray hit, captured at the shot and handed to its resolution later.
#include "engine/core/Ref.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"

namespace shardshot {

struct ShotHit {
  Ref<SceneObject> hitObject;  // the hit collider's object; empty once it is destroyed
  RaycastHit hit;              // the record as the ray saw it (its pointers may go stale)
  Ray ray;
  float distance = 0;          // from the gun to the hit object's position
};

}  // namespace shardshot
