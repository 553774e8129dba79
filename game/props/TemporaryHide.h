#pragma once
// Shows an object two seconds after the level starts: its renderer and collider are authored off
// and come on together, so the prop pops in once the camera has settled.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace shardshot {

class BoxCollider;
class MeshRenderer;
class Routine;

class TemporaryHide : public Component {
  SHARDSHOT_COMPONENT(TemporaryHide)
 public:
  static constexpr float ShowDelay = 2;  // seconds of game time

  Ref<BoxCollider> boxCollider;    // hidden until the timer ends
  Ref<MeshRenderer> meshRenderer;  // hidden until the timer ends

  void Describe(Fields& f) override;
  /// Switches both off and starts the routine "ShowTimer".
  void Start() override;

 private:
  Routine ShowTimer();
};

}  // namespace shardshot
