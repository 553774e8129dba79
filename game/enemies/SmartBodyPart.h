#pragma once
// What an enemy needs from the damage model that takes over while a queue-fire gun is equipped:
// that model's part components implement this, so the enemy finds them among its children
// without depending on them.
#include "game/props/BlastTarget.h"

namespace shardshot {

class EnemyUc;

class SmartBodyPart : public BlastTarget {
 public:
  virtual ~SmartBodyPart() = default;
  /// Breaks the whole part apart and returns its enemy.
  virtual EnemyUc* ExplosionReactor() = 0;
};

}  // namespace shardshot
