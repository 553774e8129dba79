#pragma once
// An object that flies straight ahead along its own forward axis at a steady speed: a bird, a
// plane, a cloud crossing the sky.
#include "engine/core/Component.h"

namespace shardshot {

class BoltUc : public Component {
  SHARDSHOT_COMPONENT(BoltUc)
 public:
  float speed = 5;  // units per second of game time

  void Describe(Fields& f) override;
  /// Moves forward by the speed times the frame time.
  void Update() override;
};

}  // namespace shardshot
