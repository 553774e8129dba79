/*
 * Start launches a single routine that waits out the fuse and then does everything in one go:
 * damage through AreaDestroyerUc, sounds, effect, removal. There is no way here to set the bomb
 * off early.
 */
#include "game/props/BombExplosionUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "game/props/AreaDestroyerUc.h"
#include "game/services/SoundManager.h"

namespace shardshot {

void BombExplosionUc::Describe(Fields& f) { f("explosionTemplate", explosionTemplate); }

void BombExplosionUc::Start() { StartRoutine("Explosion", Explosion()); }

Routine BombExplosionUc::Explosion() {
  co_await Wait::Seconds(FuseSeconds);
  Engine& engine = Object().GetEngine();
  // Read after the wait, so the blast happens where the bomb has got to and not where it appeared.
  const Vec3 position = GetTransform().Position();
  AreaDestroyerUc::Blast(engine, position, Radius, Damage, DamageAnimationType::Barrel);
  SoundManager::Instance().PlayKill();
  SoundManager::Instance().PlayRocks();
  // A missing effect does not stop the removal below, and an error is logged only when a template
  // was named.
  if (auto effect = Resources::Current().Load(explosionTemplate))
    effect->Instantiate(engine, position, math::Identity());
  else if (!explosionTemplate.name.empty())
    Log::Error("BombExplosionUc on '{}': the explosion template '{}' did not load", Object().Name(),
               explosionTemplate.name);
  engine.Destroy(Object());
}

}  // namespace shardshot
