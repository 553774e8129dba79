#pragma once
// A coin thrown out of a broken body part: it pops up and tumbles in the level, and after a few
// seconds it turns into a coin icon on the HUD that flies into the money counter, paying 1.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class Camera;
class RectTransform;
class Rigidbody;

class CoinUc : public Component {
  SHARDSHOT_COMPONENT(CoinUc)
 public:
  static constexpr float PopForce = 100;      // upward push when the coin appears
  static constexpr float ScatterForce = 50;   // largest sideways push, each horizontal axis
  static constexpr float HideTimeJitter = 1;  // seconds added to or taken from hideTime

  TemplateRef coinUiTemplate{"ui/Coin"};  // the HUD icon
  Ref<Rigidbody> coinRigidbody;           // empty: the coin's own rigid body
  float hideTime = 3;                     // seconds in the level before the coin pays

  void Describe(Fields& f) override;
  /// Finds the HUD and the camera, pops the coin and starts its timer.
  void Start() override;

 private:
  Routine Timer();
  void PayOut();
  Ref<RectTransform> _canvas;
  Ref<Camera> _camera;
};

}  // namespace shardshot
