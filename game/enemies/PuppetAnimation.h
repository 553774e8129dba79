#pragma once
// A test receiver of animation events: logs the message an event carries.
#include <string>

#include "engine/core/Component.h"

namespace shardshot {

class PuppetAnimation : public Component {
  SHARDSHOT_COMPONENT(PuppetAnimation)
 public:
  /// Offers "AnimationState" to animation events.
  void Awake() override;
  /// Logs "Animation method test! Message: " and the message.
  void AnimationState(const std::string& message);
};

}  // namespace shardshot
