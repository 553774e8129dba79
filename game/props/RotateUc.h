#pragma once
// An object that spins at a steady rate about its own axes: a key waiting to be shot, a sign, a
// windmill's sails. It only turns its own transform, so a collider on a parent stays still.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace shardshot {

class RotateUc : public Component {
  SHARDSHOT_COMPONENT(RotateUc)
 public:
  /// Lowest and highest (excluded) whole speed a random speed is drawn from, degrees per second.
  static constexpr int RandomSpeedMin = 10;
  static constexpr int RandomSpeedMax = 360;

  float rotateSpeed = 10;            // degrees per second of game time
  Vec3 rotateDirection{0, 1, 0};     // the local axes turned about, scaled by the speed
  bool randomSpeed = false;          // draw the speed once at start instead

  void Describe(Fields& f) override;
  /// Draws the speed when it is random.
  void Start() override;
  /// Turns by the speed times the frame time (scaled: slow motion slows the spin).
  void Update() override;
};

}  // namespace shardshot
