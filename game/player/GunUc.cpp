/*
 * Exposes the muzzle as a named field and looks up the animation controller unless one is already
 * set.
 */
#include "game/player/GunUc.h"

#include "engine/anim/AnimController.h"
#include "engine/core/Fields.h"

namespace shardshot {

void GunUc::Describe(Fields& f) { f("shootPoint", shootPoint); }

void GunUc::Awake() {
  if (!animator) animator = MakeRef(GetComponent<AnimController>());
}

}  // namespace shardshot
