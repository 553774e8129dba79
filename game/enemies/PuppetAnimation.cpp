/*
 * Registers a named receiver that logs the text of an animation event; an argument holding no
 * string is logged as an empty message.
 */
#include "game/enemies/PuppetAnimation.h"

#include "engine/core/Log.h"

namespace shardshot {

void PuppetAnimation::Awake() {
  Offer("AnimationState", [this](const MessageArg& arg) {
    const auto* text = std::get_if<std::string>(&arg);
    AnimationState(text ? *text : std::string());
  });
}

void PuppetAnimation::AnimationState(const std::string& message) {
  Log::Info("Animation method test! Message: {}", message);
}

}  // namespace shardshot
