#pragma once
// A warning zone of the sword finale: while anything is inside its trigger volume it plays its
// warning ("Show"), and it hides again when something leaves ("Hide").
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace shardshot {
class AnimController;
}

namespace shardshot::EndGame {

class RedZone : public Component {
  SHARDSHOT_COMPONENT(RedZone)
 public:
  static const int ShowKey;  // "Show"
  static const int HideKey;  // "Hide"

  void Awake() override;
  void OnTriggerEnter(Component& otherCollider) override;
  void OnTriggerExit(Component& otherCollider) override;

 private:
  Ref<AnimController> _animator;
};

}  // namespace shardshot::EndGame
