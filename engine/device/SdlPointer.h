#pragma once
// Turns SDL's mouse and touch events into primary-pointer changes. Only one pointer exists: the
// first finger down (or the left mouse button) owns it until it lifts; other fingers and buttons
// are ignored meanwhile. SDL's emulated events (mouse events made from touches, touches made from
// the mouse) are dropped so that one press never arrives twice.
#include <SDL2/SDL.h>

#include <cstdint>
#include <optional>

#include "engine/device/Input.h"

namespace shardshot {

class SdlPointer {
 public:
  /// The window's size in SDL's mouse units and its drawable size in pixels (they differ on
  /// high-density displays); pointer positions come out in drawable pixels.
  void SetSizes(Vec2 windowSize, Vec2 drawableSize);
  /// The pointer change an event stands for, if any.
  std::optional<PointerEvent> Translate(const SDL_Event& event);

 private:
  enum class Owner { None, Mouse, Finger };
  Vec2 FromMouse(int x, int y) const;
  Vec2 FromTouch(float x, float y) const { return {x * _drawable.x, y * _drawable.y}; }

  Vec2 _window{720, 1280};
  Vec2 _drawable{720, 1280};
  Owner _owner = Owner::None;
  int64_t _finger = 0;
};

}  // namespace shardshot
