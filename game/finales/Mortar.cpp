/*
 * Passes the turn on to the animator and fires when RotateComplete comes in by name. Without an
 * animator, Rotate calls RotateComplete itself, so the event, the shot and the smoke happen within
 * the same call.
 */
#include "game/finales/Mortar.h"

#include "engine/anim/AnimController.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "game/services/SoundManager.h"

namespace shardshot::EndGame {

const int Mortar::RotateKey = AnimController::StringToHash("Rotate");

void Mortar::Describe(Fields& f) {
  f("rotateCompleteEvent", rotateCompleteEvent);
  f("partSystem", partSystem);
}

void Mortar::Awake() {
  _animator = MakeRef(GetComponent<AnimController>());
  if (!_animator) Log::Error("Mortar on '{}': no AnimController on its object; it fires without turning", Object().Name());
  Offer("Rotate", [this] { Rotate(); });
  Offer("RotateComplete", [this] { RotateComplete(); });
}

void Mortar::Rotate() {
  if (_animator) _animator->SetTrigger(RotateKey);
  else RotateComplete();  // nothing to turn: fire at once rather than hold the finale forever
}

void Mortar::RotateComplete() {
  // The event comes before the sound and smoke, so its listeners have run by the time the shot is
  // heard.
  rotateCompleteEvent.Invoke();
  SoundManager::Instance().PlayCannonShot();
  if (partSystem) partSystem->Play();
}

}  // namespace shardshot::EndGame
