/*
 * Registers the shake by name in the constructor, so authored events can reach it as a string; the
 * handler checks the controller before setting the trigger.
 */
#include "game/services/CameraShake.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"

namespace shardshot {

CameraShake::CameraShake() {
  Offer("ShakeCamera", [this] { ShakeCamera(); });
}

void CameraShake::Describe(Fields& f) { f("CamerShakeAnimator", CamerShakeAnimator); }

void CameraShake::ShakeCamera() {
  if (!CamerShakeAnimator) {
    Log::Warning("CameraShake on '{}': no CamerShakeAnimator to shake", Object().Name());
    return;
  }
  CamerShakeAnimator->SetTrigger(CameraShakeTriggerKey);
}

}  // namespace shardshot
