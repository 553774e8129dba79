#include "game/enemies/CustomReactorUc.h"

#include <stdexcept>

#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "game/enemies/EnemyUc.h"
#include "game/enemies/SmartBodyColliderUc.h"
#include "game/base/GInvoke.h"
#include "game/screens/PerfectHit.h"
#include "game/services/SoundManager.h"

namespace shardshot {

void CustomReactorUc::Describe(Fields& f) {
  f("bodyCollider", bodyCollider);
  f("fullDestroy", fullDestroy);
  f("integrated", integrated);
}

void CustomReactorUc::Awake() { Offer("Destroy", [this] { Destroy(); }); }

void CustomReactorUc::Start() {
  BodyColliderUc* part = bodyCollider ? bodyCollider->GetComponent<BodyColliderUc>() : nullptr;
  if (!part) {
    Log::Error("{}: the reactor's bodyCollider has no BodyColliderUc; the reactor is not armed",
               GetTransform().PathFromRoot());
    return;
  }
  _destroyBodyCollider = _oldBodyColliderUc = MakeRef(part);
  Object().SetTag("Reactor");
  part->reactor = Object().GetRef();
  _collider = MakeRef(GetComponent<Collider>());
  // A weak point that is itself one of the part's pieces is reached through its mesh by the
  // queue-fire shot; the box on it belongs to the piece's loose body and stays off until the
  // piece comes loose, or the aim ray of a single-shot gun would stop on the inside of the part.
  if (_collider && !GetComponent<SkinnedMeshRenderer>()) _collider->SetEnabled(true);
  _animationType = part->GetAnimationType();
}

void CustomReactorUc::Destroy() {
  using A = BodyColliderUc::AnimationType;
  if (!EnumInRange(_animationType)) throw std::out_of_range("animationType");
  if (_animationType == A::HeadKick) {
    PerfectHit::Instance().Animate(true);
  } else if (_animationType != A::None) {
    PerfectHit::Instance().Animate(false);
  }
  SoundManager::Instance().PlayKill();
  SoundManager::Instance().PlayRocks();
  GInvoke::Delay([] { Time::Get().timeScale = 0.4f; }, 0.2f);
  GInvoke::Delay([] { Time::Get().timeScale = 1; }, 0.6f);
  DestroyPart();
  Object().GetEngine().Destroy(Object());
}

void CustomReactorUc::DestroyPart() {
  SmartBodyColliderUc* queuePart = bodyCollider ? bodyCollider->GetComponent<SmartBodyColliderUc>() : nullptr;
  if (queuePart && queuePart->Enabled()) {
    EnemyUc* enemy = queuePart->ExplosionReactor();
    if (!enemy) return;
    Vec3 position = GetTransform().Position();
    if (fullDestroy) {
      enemy->Destroy(position);
    } else if (auto effect = Resources::Current().Load(enemy->explosionTemplate)) {
      effect->Instantiate(Object().GetEngine(), position, math::Identity());
    }
    return;
  }
  if (integrated) {
    if (_collider) _collider->SetEnabled(false);
    return;
  }
  BodyColliderUc* part = _destroyBodyCollider ? _destroyBodyCollider.Get() : _oldBodyColliderUc.Get();
  if (part) part->FullDestroy();
}

}  // namespace shardshot
