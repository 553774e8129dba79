#pragma once
// What a shot does once its hit comes due, decided by the hit object's tag alone: damage an
// enemy's body part, break a prop, collect a key, kill a hostage, or start the level by shooting
// the start button. The gun system's flags are read now, not at the shot. A hit object (or gun)
// destroyed meanwhile makes the resolution skip what it would have done to it.
#include "game/player/ShotHit.h"

namespace shardshot {

class GunSystem;

class ShotResolution {
 public:
  /// Chains further than this are out of reach.
  static constexpr float ChainReach = 15;

  /// Resolves one shot's hit for `guns`.
  static void Resolve(GunSystem& guns, const ShotHit& shot);

 private:
  static void StartByShooting(GunSystem& guns, const ShotHit& shot);
  static void StartStep(GunSystem& guns, const ShotHit& shot);
};

}  // namespace shardshot
