/*
 * Awake offers the "Destroy" message, Start collects the bodies, and Destroy releases them by
 * switching off their kinematic state. The bodies are held as references and tested before use, so
 * pieces removed in the meantime are skipped.
 */
#include "game/props/BoxUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/base/GEventPool.h"
#include "game/services/PlayStats.h"

namespace shardshot {

void BoxUc::Describe(Fields& f) {
  f("boxColorType", boxColorType);
  f("parentCollider", parentCollider);
}

void BoxUc::Awake() {
  Offer("Destroy", [this] { Destroy(); });
}

void BoxUc::Start() {
  _childRigidbody.clear();
  for (Rigidbody* body : Object().GetComponentsInChildren<Rigidbody>(true)) _childRigidbody.push_back(MakeRef(body));
}

void BoxUc::Destroy() {
  // Once broken it stays broken: a blast after the shot must not report the colour twice.
  if (_broken) return;
  _broken = true;
  ++PlayStats::Current().boxesBroken;
  // A plain crate counts as broken but not as a coloured box, and sends no event.
  if (boxColorType != AchievementEvents::BoxColorType::None) {
    ++PlayStats::Current().colouredBoxesShot;
    GEventPool::SendMessage(AchievementEvents::HitToBoxEvent{boxColorType});
  }
  for (const Ref<Rigidbody>& body : _childRigidbody)
    if (body) body->SetIsKinematic(false);
  Engine& engine = Object().GetEngine();
  // Without this the unbroken crate's collider would stay in place after the pieces have fallen.
  if (auto* own = Object().GetComponent<Collider>(); own && !own->IsDestroyed()) engine.Destroy(*own);
  if (parentCollider) engine.Destroy(*parentCollider);
}

}  // namespace shardshot
