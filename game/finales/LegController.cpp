/*
 * Plays the leg's clip and, when the offered "Kicked" operation is called, sets off a tremble and
 * a haptic pulse and raises kickedEvent, on which the finale launches the giant.
 */
#include "game/finales/LegController.h"

#include "engine/anim/AnimClipPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Haptics.h"
#include "game/services/TremblingManager.h"

namespace shardshot::KickEndGame {

void LegController::Awake() {
  _animation = MakeRef(GetComponent<AnimClipPlayer>());
  if (!_animation) Log::Error("LegController: the leg '{}' has no AnimClipPlayer", Object().Name());
  Offer("Kicked", [this] { Kicked(); });
}

// Only starts the clip; kickedEvent comes from Kicked alone.
void LegController::Kick() {
  if (_animation) _animation->Play();
}

void LegController::Kicked() {
  TremblingManager::Instance().Trembling(TremblingManager::TremblingType::Medium);
  Haptics::Of(Object().GetEngine()).Pulse(HapticStrength::Medium);
  kickedEvent.Invoke();
}

}  // namespace shardshot::KickEndGame
