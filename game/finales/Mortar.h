#pragma once
// The sword finale's launcher. Told to turn (its "Rotate" trigger), it plays its turn clip, whose
// closing event calls RotateComplete: the launcher fires, with the cannon's sound and smoke.
#include "engine/core/AuthoredEvent.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace shardshot {
class AnimController;
class ParticleSystem;
}  // namespace shardshot

namespace shardshot::EndGame {

class Mortar : public Component {
  SHARDSHOT_COMPONENT(Mortar)
 public:
  static const int RotateKey;  // the turn trigger, "Rotate"

  AuthoredEvent rotateCompleteEvent;  // the launcher has turned and fires
  Ref<ParticleSystem> partSystem;     // authored: muzzle smoke

  void Describe(Fields& f) override;
  /// Finds its animation controller; offers "Rotate" and "RotateComplete".
  void Awake() override;
  /// Starts the turn.
  void Rotate();
  /// The turn is over: fires.
  void RotateComplete();

 private:
  Ref<AnimController> _animator;
};

}  // namespace shardshot::EndGame
