/*
 * Turns entries into and exits from the trigger volume into the animator's two triggers, whatever
 * the collider is. Without an animator both handlers do nothing, and the error is logged once, in
 * Awake.
 */
#include "game/finales/RedZone.h"

#include "engine/anim/AnimController.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace shardshot::EndGame {

const int RedZone::ShowKey = AnimController::StringToHash("Show");
const int RedZone::HideKey = AnimController::StringToHash("Hide");

void RedZone::Awake() {
  _animator = MakeRef(GetComponent<AnimController>());
  if (!_animator) Log::Error("RedZone on '{}': no AnimController on its object; it shows no warning", Object().Name());
}

void RedZone::OnTriggerEnter(Component&) {
  if (_animator) _animator->SetTrigger(ShowKey);
}

void RedZone::OnTriggerExit(Component&) {
  if (_animator) _animator->SetTrigger(HideKey);
}

}  // namespace shardshot::EndGame
