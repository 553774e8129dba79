/*
 * Passes the Shake and DoubleShake animation events to the EnemyUc that Start finds on the
 * parents; with none, they do nothing.
 */
#include "game/enemies/AnimationForwardUc.h"

#include "game/enemies/EnemyUc.h"

namespace shardshot {

void AnimationForwardUc::Start() {
  _enemyUc = MakeRef(GetComponentInParent<EnemyUc>());
  Offer("Shake", [this] { Shake(); });
  Offer("DoubleShake", [this] { DoubleShake(); });
}

void AnimationForwardUc::Shake() {
  if (_enemyUc) _enemyUc->Shake();
}

void AnimationForwardUc::DoubleShake() {
  if (_enemyUc) _enemyUc->DoubleShake();
}

}  // namespace shardshot
