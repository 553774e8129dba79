#include "game/enemies/SmartBodyColliderUc.h"

#include "engine/anim/SkinnedMeshRenderer.h"

namespace shardshot {

void SmartBodyColliderUc::Describe(Fields& f) {
  f("externalRenderers", externalRenderers);
  f("mainRenders", mainRenders);
  f("getCoins", getCoins);
  f("lightEnemy", lightEnemy);
  f("reactorAnimationType", reactorAnimationType);
}

// BASE BRANCH ONLY: the queue-fire work replaces these two bodies before anything lands.
void SmartBodyColliderUc::Destroy(int, DamageAnimationType) {}
EnemyUc* SmartBodyColliderUc::ExplosionReactor() { return nullptr; }

}  // namespace shardshot
