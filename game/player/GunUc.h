#pragma once
// The gun model: its animation controller and its muzzle.
#include "engine/core/Component.h"

namespace shardshot {

class AnimController;

class GunUc : public Component {
  SHARDSHOT_COMPONENT(GunUc)
 public:
  Ref<AnimController> animator;  // the controller on the gun's own object
  Ref<Transform> shootPoint;     // the muzzle

  void Describe(Fields& f) override;
  /// Takes the controller as soon as the gun exists, so the frame that spawns it can read it.
  void Awake() override;
};

}  // namespace shardshot
