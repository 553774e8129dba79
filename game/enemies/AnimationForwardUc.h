#pragma once
// Sits on an enemy's animated child and passes the ground-shake animation events on to the
// enemy at its root.
#include "engine/core/Component.h"

namespace shardshot {

class EnemyUc;

class AnimationForwardUc : public Component {
  SHARDSHOT_COMPONENT(AnimationForwardUc)
 public:
  /// Finds the enemy on the parents and offers the event targets.
  void Start() override;
  /// Animation event: the enemy's ground shake.
  void Shake();
  /// Animation event: the enemy's double ground shake.
  void DoubleShake();

 private:
  Ref<EnemyUc> _enemyUc;
};

}  // namespace shardshot
