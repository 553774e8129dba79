#pragma once
// The rig's stops for one level, built at level start from the location's path.
#include <array>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace shardshot {

struct CameraData {
  /// What the rig does at a stop.
  enum class ActionState { Fight = 0, Jump = 1, Empty = 2, Bonus = 3, Stairs = 4 };

  struct CameraPoint {
    Vec3 position{0};
    Vec3 rotation{0};  // Euler degrees
    ActionState actionState = ActionState::Empty;
    int index = 0;     // the path point of a fight or bonus stop; 0 for the others
  };

  float cameraSpeed = 0;
  std::vector<CameraPoint> cameraPoints;
};

template <>
struct EnumNames<CameraData::ActionState> {
  static constexpr std::array names{"Fight", "Jump", "Empty", "Bonus", "Stairs"};
};

}  // namespace shardshot
