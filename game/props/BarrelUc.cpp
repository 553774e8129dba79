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
  _exploded = true;
  Engine& engine = Object().GetEngine();
  const Vec3 position = GetTransform().Position();
  ++PlayStats::Current().barrelsExploded;
  GEventPool::SendMessage(AchievementEvents::BarrelDamageEvent{});
  AreaDestroyerUc::Blast(engine, position, radius, damage, DamageAnimationType::Barrel);
  SoundManager::Instance().PlayKill();
  SoundManager::Instance().PlayRocks();
  if (auto effect = Resources::Current().Load(explosionTemplate))
    effect->Instantiate(engine, position, math::Identity());
  else if (!explosionTemplate.name.empty())
    Log::Error("BarrelUc on '{}': the explosion template '{}' did not load", Object().Name(), explosionTemplate.name);
  engine.Destroy(Object());
}

}  // namespace shardshot
