#pragma once
// What a shot does once its hit comes due, decided by the hit object's tag alone: damage an
// enemy's body part, break a prop, collect a key, kill a hostage, or start the level by shooting
// the start button. The gun system's flags are read now, not at the shot. A hit object (or gun)
// destroyed meanwhile makes the resolution skip what it would have done to it. Besides, a hit on
// an enemy flashes the reticle's hit marker, and a shot that ends on bare scenery raises a puff
// of the land's dust there.
#include "game/player/ShotHit.h"

namespace shardshot {

class GunSystem;

class ShotResolution {
 public:
  /// Chains further than this are out of reach.
  static constexpr float ChainReach = 15;

  /// Resolves one shot's hit for `guns`.
  static void Resolve(GunSystem& guns, const ShotHit& shot);
  /// Whether `object` is bare scenery or ground: untagged, and no part of an enemy.
  static bool IsScenery(const SceneObject& object);
  /// Raises the land's dust puff where `hit` met the scenery, facing back along the surface.
  static void MissPuff(GunSystem& guns, const RaycastHit& hit);

 private:
  static void StartByShooting(GunSystem& guns, const ShotHit& shot);
  static void StartStep(GunSystem& guns, const ShotHit& shot);
};

}  // namespace shardshot
