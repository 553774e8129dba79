#include "game/enemies/HostageUc.h"

#include "game/base/GEventPool.h"
#include "game/level/GameEvents.h"
#include "game/services/PlayStats.h"

namespace shardshot {

void HostageUc::Describe(Fields& f) { f("needKill", needKill, Between(0, 100000)); }

void HostageUc::Start() {
  _animator = MakeRef(Object().GetComponentInChildren<AnimController>(true));
  // Owned by this component: once it is gone the bus no longer calls it.
  GEventPool::AddListener<HostageEvents::KillEnemyEvent>(*this, [this](const auto&) { KillEnemy(); });
}

void HostageUc::KillEnemy() {
  if (IsDestroyed()) return;
  // Only the step from one to none cheers; later kills take the count below zero silently.
  if (needKill-- == 1) Victory();
}

void HostageUc::Victory() {
  if (AnimController* animator = _animator.Get()) animator->SetTrigger(VictoryKey);
  ++PlayStats::Current().hostageCheers;
}

}  // namespace shardshot
