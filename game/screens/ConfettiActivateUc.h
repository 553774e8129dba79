#pragma once
// The level's finish: reports it to analytics and throws the confetti. It acts the first time its
// object is shown (the win screen) or when the kick finale calls Activate, and only once a level.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class ConfettiActivateUc : public Component {
  SHARDSHOT_COMPONENT(ConfettiActivateUc)
 public:
  std::vector<Ref<SceneObject>> confettiObjects;

  void Describe(Fields& f) override;
  void OnEnable() override;
  /// Reports the level finish (level index + 1) and shows every confetti object; once a level.
  void Activate();

 private:
  bool _activated = false;
};

}  // namespace shardshot
