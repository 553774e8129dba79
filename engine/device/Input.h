#pragma once
// The primary pointer (the first finger, or the left mouse button) and the screen size, as the
// game reads them this frame. Positions are screen pixels of the drawable surface, origin at the
// top left, y down: the same space as the HUD overlay and the camera's screen points.
#include <functional>

#include "engine/core/Math.h"

namespace shardshot {

class Engine;

/// One change of the primary pointer, from the device or from a script.
struct PointerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind = Kind::Move;
  Vec2 position{0};
};

/// The primary pointer this frame.
struct PrimaryPointer {
  Vec2 position{0};       // last known position
  bool pressed = false;   // went down during this frame
  bool released = false;  // went up during this frame
  bool held = false;      // is down now
};

class Input {
 public:
  /// Forgets this frame's presses and releases; called at the start of every input poll.
  void BeginFrame();
  /// Applies one pointer change. A second press while held and a release while up are ignored.
  void Apply(const PointerEvent& event);
  /// Also hands every change Apply takes to `observer` (none by default): the browser build
  /// replays the bot's changes as the page's own touches.
  void SetObserver(std::function<void(const PointerEvent&)> observer);
  /// The primary pointer as this frame's poll left it.
  const PrimaryPointer& Pointer() const { return _pointer; }

  /// The screen in pixels.
  int ScreenWidth() const { return _width; }
  int ScreenHeight() const { return _height; }
  Vec2 ScreenSize() const { return {static_cast<float>(_width), static_cast<float>(_height)}; }
  /// Sets the screen size (at least 1x1); the device does this from the window.
  void SetScreenSize(int width, int height);

  /// The input of `engine`'s DeviceModule; without one, a shared 720x1280 input that no
  /// device feeds.
  static Input& Of(Engine& engine);
  /// The input of the current engine (the shared unfed one when no engine runs).
  static Input& Current();

 private:
  PrimaryPointer _pointer;
  std::function<void(const PointerEvent&)> _observer;
  int _width = 720;
  int _height = 1280;
};

}  // namespace shardshot
