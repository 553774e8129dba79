#include "game/enemies/KegBlastUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/enemies/EnemyUc.h"
#include "game/props/AreaDestroyerUc.h"
#include "game/services/PlayStats.h"
#include "game/services/SoundManager.h"

namespace shardshot {

void KegBlastUc::Describe(Fields& f) {
  f("radius", radius, Between(0, 100));
  f("damage", damage, Between(0, 1000000));
  f("explosionTemplate", explosionTemplate);
}

void KegBlastUc::Start() {
  _enemy = MakeRef(GetComponent<EnemyUc>());
  if (EnemyUc* enemy = _enemy.Get())
    // Raised with the enemy's transform at its death (and with none for a heavy hit it survives).
    enemy->ReceiveDamage.AddListener(Life(), [this](Transform* dying) {
      if (dying) Explode();
    });
}

Vec3 KegBlastUc::BlastCenter() const {
  const EnemyUc* enemy = _enemy.Get();
  if (enemy && enemy->center) return enemy->center->Position();
  return GetTransform().Position();
}

void KegBlastUc::Explode() {
  if (_exploded) return;
  _exploded = true;
  Engine& engine = Object().GetEngine();
  const Vec3 at = BlastCenter();
  ++PlayStats::Current().kegBlasts;
  AreaDestroyerUc::Blast(engine, at, radius, damage, DamageAnimationType::Barrel);
  SoundManager::Instance().PlayKill();
  SoundManager::Instance().PlayRocks();
  if (explosionTemplate.Empty()) return;  // a blast without a look
  if (auto effect = Resources::Current().Load(explosionTemplate))
    effect->Instantiate(engine, at, math::Identity());
  else
    Log::Error("KegBlastUc on '{}': the explosion template '{}' did not load", Object().Name(), explosionTemplate.name);
}

}  // namespace shardshot
