/*
 * Translates one SDL event into at most one pointer change in drawable pixels. The owner field
 * decides what counts: a press is taken only while nobody owns the pointer, and only the owner's
 * release frees it, so presses and releases come out in alternation.
 */
#include "engine/device/SdlPointer.h"

namespace shardshot {

void SdlPointer::SetSizes(Vec2 windowSize, Vec2 drawableSize) {
  // At least 1 in each direction, because FromMouse divides by the window size.
  _window = glm::max(windowSize, Vec2(1));
  _drawable = glm::max(drawableSize, Vec2(1));
}

Vec2 SdlPointer::FromMouse(int x, int y) const {
  // With a 360x640 window on a 720x1280 surface, a mouse at (100, 50) becomes (200, 100).
  return Vec2(static_cast<float>(x), static_cast<float>(y)) * (_drawable / _window);
}

std::optional<PointerEvent> SdlPointer::Translate(const SDL_Event& event) {
  using Kind = PointerEvent::Kind;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const SDL_MouseButtonEvent& b = event.button;
      if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) return std::nullopt;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (_owner != Owner::None) return std::nullopt;
        _owner = Owner::Mouse;
        return PointerEvent{Kind::Down, FromMouse(b.x, b.y)};
      }
      // A button whose press was ignored while a finger held the pointer must not end that
      // finger's press.
      if (_owner != Owner::Mouse) return std::nullopt;
      _owner = Owner::None;
      return PointerEvent{Kind::Up, FromMouse(b.x, b.y)};
    }
    case SDL_MOUSEMOTION: {
      const SDL_MouseMotionEvent& m = event.motion;
      // A hovering mouse moves the pointer too; a finger owns it while down.
      if (m.which == SDL_TOUCH_MOUSEID || _owner == Owner::Finger) return std::nullopt;
      return PointerEvent{Kind::Move, FromMouse(m.x, m.y)};
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const SDL_TouchFingerEvent& f = event.tfinger;
      if (f.touchId == SDL_MOUSE_TOUCHID) return std::nullopt;
      // SDL gives touch positions as fractions of the window, so they are multiplied by the
      // drawable size alone.
      Vec2 p = FromTouch(f.x, f.y);
      if (event.type == SDL_FINGERDOWN) {
        if (_owner != Owner::None) return std::nullopt;
        _owner = Owner::Finger;
        _finger = f.fingerId;
        return PointerEvent{Kind::Down, p};
      }
      // A second finger stops here. If it stays down after the owner lifts, it is still ignored
      // until it touches again.
      if (_owner != Owner::Finger || f.fingerId != _finger) return std::nullopt;
      if (event.type == SDL_FINGERUP) {
        _owner = Owner::None;
        return PointerEvent{Kind::Up, p};
      }
      return PointerEvent{Kind::Move, p};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace shardshot
