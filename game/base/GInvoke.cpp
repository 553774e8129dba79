/*
 * Both overloads queue the action on the engine's delayed calls through Instance(), which may
 * create the manager object; Pending() reads that queue without creating one.
 */
#include "game/base/GInvoke.h"

namespace shardshot {

void GInvoke::Delay(const Component& owner, std::function<void()> action, float delaySeconds) {
  Instance().Object().GetEngine().Delayed().Delay(owner.Life(), std::move(action), delaySeconds);
}

void GInvoke::Delay(std::function<void()> action, float delaySeconds) {
  Instance().Object().GetEngine().Delayed().Delay(std::move(action), delaySeconds);
}

size_t GInvoke::Pending() { return Engine::Current().Delayed().Pending(); }

}  // namespace shardshot
