#pragma once
// A hand-made ballistic mover: pushes its object along a straight arc, every physics step, until
// it sinks below a ground height, where it stays. An upward push dies away while a constant
// downward speed pulls against it.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class PhysicUc : public Component {
  SHARDSHOT_COMPONENT(PhysicUc)
 public:
  bool simulate = true;
  int gravity = 2;          // constant downward speed, units per second
  Vec3 force{0};            // current velocity, units per second
  bool randomX = false;     // force.x from [-2, 2] at start
  bool randomY = false;     // kept for templates; nothing reads it
  bool randomZ = false;     // force.z from [-2, 2] at start
  int extinction = 5;       // units per second per second by which an upward force.y decays
  float groundPosition = 0; // the height at which movement stops

  void Describe(Fields& f) override;
  void Start() override;
  void FixedUpdate() override;

 private:
  Transform* _transform = nullptr;
};

}  // namespace shardshot
