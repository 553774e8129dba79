#pragma once
// The kick finale's power gauge on the HUD: a fill from 0 to 1 that the player pumps by tapping,
// shown by a needle that swings from +55 degrees (empty) to -55 degrees (full).
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class RectTransform;

class EndGameBar : public Component {
  SHARDSHOT_COMPONENT(EndGameBar)
 public:
  static constexpr float EmptyAngle = 55;    // the needle's z turn on an empty bar
  static constexpr float SwingDegrees = 110;  // from empty to full
  static constexpr float NeedleRate = 5;     // share of the way the needle goes per second

  float barValue = 0;       // always within [0, 1]
  Ref<RectTransform> arrow;  // authored: the needle

  void Describe(Fields& f) override;
  /// Swings the needle toward the fill.
  void Update() override;

  float BarValue() const { return barValue; }
  /// Stores the value clamped to [0, 1].
  void SetBarValue(float value);
};

}  // namespace shardshot
