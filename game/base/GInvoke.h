#pragma once
// Runs an action once on the main thread after a delay in real time: it keeps running while the
// game is paused (time scale 0) and is not stretched by slow motion. A delay rounds down to
// whole milliseconds, so 0.0004 s runs at the next per-frame check, never inside the caller.
#include <functional>

#include "game/base/Singleton.h"

namespace shardshot {

class GInvoke : public Singleton<GInvoke> {
  SHARDSHOT_COMPONENT(GInvoke)
 public:
  /// Runs `action` after `delaySeconds`, unless `owner` is destroyed by then (a delayed call of
  /// an unloaded level never touches its objects).
  static void Delay(const Component& owner, std::function<void()> action, float delaySeconds);
  /// Runs `action` after `delaySeconds`; for process-wide work that belongs to no scene.
  static void Delay(std::function<void()> action, float delaySeconds);
  /// Calls waiting to run.
  static size_t Pending();
};

}  // namespace shardshot
