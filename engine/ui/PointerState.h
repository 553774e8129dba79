#pragma once
// The primary pointer (the first finger, or the mouse) for one frame, as the UI routing reads it.
// The device layer fills it in each frame; tests fill it in directly.
#include "engine/core/Math.h"

namespace shardshot {

struct PointerState {
  Vec2 position{0};       // screen pixels, origin top left, y down
  bool pressed = false;   // went down during this frame
  bool released = false;  // went up during this frame
  bool held = false;      // down at the end of this frame
};

}  // namespace shardshot
