#pragma once
// A sword piece on its way from where it appeared to its place in the sword: it closes a tenth of
// the gap per tenth of a second and removes itself once there.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace shardshot::EndGame {

class SwordPart : public Component {
  SHARDSHOT_COMPONENT(SwordPart)
 public:
  /// The world position the piece flies to.
  void SetTarget(const Vec3& targetPosition) { _targetPosition = targetPosition; }
  void Update() override;

 private:
  std::optional<Vec3> _targetPosition;
};

}  // namespace shardshot::EndGame
