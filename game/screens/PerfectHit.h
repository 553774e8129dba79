#pragma once
// The HUD banner of a perfect shot or a headshot (one per scene). Body parts and reactors decide
// when a hit earns it; the banner names it, tells the achievements, plays its show animation and
// flashes the reticle's strong hit marker.
#include <string_view>

#include "engine/anim/AnimController.h"
#include "game/base/Singleton.h"

namespace shardshot {

class Text;

class PerfectHit : public SingletonDestroy<PerfectHit> {
  SHARDSHOT_COMPONENT(PerfectHit)
 public:
  /// Id of the "Show" trigger on both animators.
  static inline const int ShowKey = AnimController::StringToHash("Show");
  static constexpr std::string_view HeadshotText = "HEADSHOT!";
  static constexpr std::string_view PerfectShotText = "PERFECT SHOT!";

  Ref<Text> hitText;
  Ref<AnimController> textAnimator;
  Ref<AnimController> imageAnimator;

  void Describe(Fields& f) override;
  /// Shows "HEADSHOT!" or "PERFECT SHOT!", publishes the matching achievement event and plays
  /// the show animation. Missing HUD pieces are skipped, so the event always goes out.
  void Animate(bool headshot);
};

}  // namespace shardshot
