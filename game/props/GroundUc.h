#pragma once
// Marks a loose piece that has landed on the ground, so an enemy's ground shake can kick it.
#include "engine/core/Component.h"

namespace shardshot {

class GroundUc : public Component {
  SHARDSHOT_COMPONENT(GroundUc)
 public:
  /// Set the first time the object touches the ground layer; never cleared.
  bool onGround = false;

  void Describe(Fields& f) override;
  /// Sets `onGround` on a contact with the ground layer.
  void OnCollisionEnter(const Collision& c) override;
};

}  // namespace shardshot
