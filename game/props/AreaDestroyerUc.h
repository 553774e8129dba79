#pragma once
// The one blast of the game: damages every blast target and breaks every box inside a sphere,
// then removes its own object. Barrels, bombs and reactor waves each make a fresh object named
// "Area Destroyer", add this and call Destroy at once (see Blast).
#include <string_view>

#include "engine/core/Component.h"
#include "game/props/BlastTarget.h"

namespace shardshot {

class Engine;

class AreaDestroyerUc : public Component {
  SHARDSHOT_COMPONENT(AreaDestroyerUc)
 public:
  /// Name of the short-lived object that carries a blast.
  static constexpr std::string_view ObjectName = "Area Destroyer";
  /// Colliders considered per blast; any beyond are left alone.
  static constexpr size_t MaxColliders = 150;

  /// Hits everything within `radius` of `position` once, then destroys this object.
  void Destroy(const Vec3& position, float radius, int damage,
               DamageAnimationType damageAnimationType);

  /// Makes an "Area Destroyer" object and runs its blast.
  static void Blast(Engine& engine, const Vec3& position, float radius, int damage,
                    DamageAnimationType damageAnimationType);
};

}  // namespace shardshot
