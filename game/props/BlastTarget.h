#pragma once
// What a blast damages: anything that takes blast damage (an enemy's body part, a part of the
// queue-fire damage model) implements this, so barrels, bombs and reactor waves reach it without
// knowing the enemy's types.
#include <array>

#include "engine/core/Fields.h"

namespace shardshot {

/// The kind of damage a hit deals.
enum class DamageAnimationType { Default = 0, Reactor = 1, Barrel = 2 };

class BlastTarget {
 public:
  virtual ~BlastTarget() = default;
  /// Takes `damage` of the given kind.
  virtual void Destroy(int damage, DamageAnimationType damageAnimationType) = 0;
};

template <>
struct EnumNames<DamageAnimationType> {
  static constexpr std::array names{"Default", "Reactor", "Barrel"};
};

}  // namespace shardshot
