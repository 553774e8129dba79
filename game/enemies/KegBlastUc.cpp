/*
 * Turns an enemy's death into a barrel explosion: Start subscribes to the enemy's damage event,
 * and a death raised there leads to Explode, which blasts at BlastCenter.
 */
#include "game/enemies/KegBlastUc.h"

#include "engine/core/Engine.h"
#include "game/enemies/EnemyUc.h"
#include "game/props/BarrelUc.h"
#include "game/services/PlayStats.h"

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
  // Without an enemy or a centre set on it, the blast falls back to this object's own position.
  if (enemy && enemy->center) return enemy->center->Position();
  return GetTransform().Position();
}

void KegBlastUc::Explode() {
  if (_exploded) return;
  // Set before the blast, so a call that comes back here while Explosion runs returns at once.
  _exploded = true;
  Engine& engine = Object().GetEngine();
  const Vec3 at = BlastCenter();
  ++PlayStats::Current().kegBlasts;
  BarrelUc::Explosion(engine, at, radius, damage, explosionTemplate, "KegBlastUc on '" + Object().Name() + "'");
}

}  // namespace shardshot
