#pragma once
// A target that wanders inside a rectangle in its own vertical plane, from a random point on the
// rectangle's border to the next, at a steady speed.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class TargetUc : public Component {
  SHARDSHOT_COMPONENT(TargetUc)
 public:
  /// Distance to the point at which the target picks the next one.
  static constexpr float ArriveDistance = 0.1f;

  Vec2 horizontalZone{-1, 1};  // (min, max) x offsets from the start position
  Vec2 verticalZone{0, 1};     // (min, max) y offsets
  float targetSpeed = 1;       // units per second

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  void Start() override;
  void Update() override;

  /// Picks the next point on the rectangle's border.
  void RandomPoint();
  const Vec3& TargetPosition() const { return _targetPosition; }
  const Vec3& StartPosition() const { return _startPosition; }

 private:
  Vec3 _startPosition{0};
  Vec3 _targetPosition{0};
};

}  // namespace shardshot
