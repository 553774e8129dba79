/*
 * Polls the primary pointer each frame, casts a ray through the main camera and, when the hit
 * object is the button or sits below it, hands over to OnTouched. OnTouched raises
 * spawnGunAndStart and then calls Destroy, which can also be reached through the offered "Destroy"
 * message. Start has to run first, because it gathers the ring and the pieces that Destroy works
 * on. _gunSpawnedState links these paths: once it is set, by the gunSpawned event or by Destroy,
 * touches are ignored.
 */
#include "game/player/StartButtonUc.h"

#include "engine/core/Engine.h"
#include "engine/device/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/economy/GunManager.h"
#include "game/enemies/TargetUc.h"

namespace shardshot {

void StartButtonUc::Describe(Fields& f) {
  f("text", text);
  f("hand", hand);
}

void StartButtonUc::Start() {
  _targetUc = MakeRef(Object().GetComponentInChildren<TargetUc>(true));
  // The button's own body is left out, so breaking the button frees the pieces and not the root
  // that holds them.
  for (Rigidbody* body : Object().GetComponentsInChildren<Rigidbody>(true))
    if (&body->Object() != &Object()) _childRigidbody.push_back(MakeRef(body));
  gunSpawned.AddListener(Life(), [this] { _gunSpawnedState = true; });
  Offer("Destroy", [this] { Destroy(); });
}

void StartButtonUc::Update() {
  // A touch that lands on the button's own collider, whatever UI lies over it.
  const PrimaryPointer& pointer = Input::Of(Object().GetEngine()).Pointer();
  if (!pointer.pressed || _gunSpawnedState) return;
  Camera* camera = Camera::Main();
  if (!camera || !GetComponent<Collider>()) return;
  Ray ray = camera->ScreenPointToRay(pointer.position);
  // Trigger colliders count as hits here, so the button can be touched even if its collider is a
  // trigger.
  auto hit = Physics::Raycast(ray.origin, ray.direction, Physics::Infinity, Physics::DefaultRaycastLayers,
                              QueryTriggers::Collide);
  if (!hit) return;
  // The button or one of its pieces.
  for (Transform* t = &hit->object->GetTransform(); t; t = t->Parent())
    if (t == &GetTransform()) return OnTouched();
}

void StartButtonUc::OnTouched() {
  // A touch counts only while the gun index is 0; with another index the button stays whole.
  if (_gunSpawnedState || GunManager::GetGunIndex() != 0) return;
  spawnGunAndStart.Invoke();
  Destroy();
}

void StartButtonUc::Destroy() {
  if (TargetUc* ring = _targetUc.Get()) ring->Object().RemoveComponent(*ring);
  _targetUc = {};
  spawnGun.Invoke();
  // Detached from its parent, so the falling pieces are not carried along when that parent moves.
  GetTransform().SetParent(nullptr, true);
  Engine& engine = Object().GetEngine();
  if (text) engine.Destroy(*text);
  if (hand) engine.Destroy(*hand);
  for (auto& body : _childRigidbody)
    if (body) body->SetIsKinematic(false);
  if (Collider* own = GetComponent<Collider>()) engine.Destroy(*own);
  _gunSpawnedState = true;
}

}  // namespace shardshot
