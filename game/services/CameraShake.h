#pragma once
// A camera shake for authored events: fires one shake trigger on the controller it is given.
#include "engine/anim/AnimController.h"
#include "engine/core/Component.h"

namespace shardshot {

class CameraShake : public Component {
  SHARDSHOT_COMPONENT(CameraShake)
 public:
  /// Trigger id of the shake.
  static inline const int CameraShakeTriggerKey = AnimController::StringToHash("CameraShakeTrigger");

  Ref<AnimController> CamerShakeAnimator;  // authored

  /// Offers "ShakeCamera" to messages and animation events.
  CameraShake();
  /// Authored field: CamerShakeAnimator.
  void Describe(Fields& fields) override;

  /// Sets the shake trigger; logs a warning when no controller was given.
  void ShakeCamera();
};

}  // namespace shardshot
