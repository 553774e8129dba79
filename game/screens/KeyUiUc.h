#pragma once
// The key icon a collected key turns into: it appears twice its size where the key stood on the
// screen and glides into the HUD key counter, shrinking to its own size, then goes.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class RectTransform;

class KeyUiUc : public Component {
  SHARDSHOT_COMPONENT(KeyUiUc)
 public:
  static constexpr float MoveRate = 3;     // share of the way left covered per second
  static constexpr float ScaleRate = 2;    // share of the scale left shed per second
  static constexpr float StartScale = 2;
  static constexpr float ArriveDistance = 0.01f;  // canvas units from the counter when it goes

  Vec2 endPoint{0};  // anchored position of the HUD key counter, in the icon's anchoring

  void Describe(Fields& f) override;
  /// Starts at twice the size.
  void Start() override;
  /// Moves and shrinks toward the counter by the frame time; goes once there.
  void Update() override;

 private:
  Ref<RectTransform> _rectTransform;
};

}  // namespace shardshot
