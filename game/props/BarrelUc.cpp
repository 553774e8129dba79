/*
 * Separates the barrel's own bookkeeping from the blast itself. Destroy, reached through the
 * offered message, counts the explosion, reports it and passes its fields to the static Explosion,
 * which uses no barrel state and so can serve other objects too. The damage is dealt through
 * AreaDestroyerUc on a separate short-lived object, not on the barrel.
 */
#include "game/props/BarrelUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/base/GEventPool.h"
#include "game/level/GameEvents.h"
#include "game/props/AreaDestroyerUc.h"
#include "game/services/PlayStats.h"
#include "game/services/SoundManager.h"

namespace shardshot {

void BarrelUc::Describe(Fields& f) {
  f("radius", radius, Between(0, 100));
  f("damage", damage, Between(0, 1000000));
  f("explosionTemplate", explosionTemplate);
}

void BarrelUc::Awake() {
  Offer("Destroy", [this] { Destroy(); });
}

void BarrelUc::Destroy() {
  if (_exploded) return;
  // Set before any other work, so a further "Destroy" ends at the check above and neither counts
  // nor blasts again.
  _exploded = true;
  Engine& engine = Object().GetEngine();
  const Vec3 position = GetTransform().Position();
  ++PlayStats::Current().barrelsExploded;
  GEventPool::SendMessage(AchievementEvents::BarrelDamageEvent{});
  Explosion(engine, position, radius, damage, explosionTemplate, "BarrelUc on '" + Object().Name() + "'");
  engine.Destroy(Object());
}

void BarrelUc::Explosion(Engine& engine, const Vec3& at, float radius, int damage, const TemplateRef& look,
                         const std::string& owner) {
  AreaDestroyerUc::Blast(engine, at, radius, damage, DamageAnimationType::Barrel);
  SoundManager::Instance().PlayKill();
  SoundManager::Instance().PlayRocks();
  // Tested after the damage and the sounds, so an empty template leaves out just the effect and
  // logs no error.
  if (look.Empty()) return;  // a blast without a look
  if (auto effect = Resources::Current().Load(look))
    effect->Instantiate(engine, at, math::Identity());
  else
    Log::Error("{}: the explosion template '{}' did not load", owner, look.name);
}

}  // namespace shardshot
