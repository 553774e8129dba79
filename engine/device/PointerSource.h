#pragma once
// Something besides the window that moves the primary pointer: a script in tests, the autoplay
// bot. The device module asks every source once per frame, after the window's own events.
#include "engine/device/Input.h"

namespace shardshot {

class PointerSource {
 public:
  virtual ~PointerSource() = default;
  /// Applies this frame's pointer changes to `input`.
  virtual void Poll(Input& input) = 0;
};

}  // namespace shardshot
