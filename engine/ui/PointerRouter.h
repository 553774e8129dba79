#pragma once
// Routes the primary pointer over the laid-out canvases, one frame at a time. A press goes to
// the topmost element under it that takes presses (a button, a relay, a drag area, a graphic
// that blocks) and to nothing else; a press on no element goes to the touch zone. A release is
// seen wherever it happens: the held button clicks when the release is over it, a drag ends, the
// pressed relay hears it.
#include "engine/core/Ref.h"
#include "engine/ui/PointerState.h"

namespace shardshot {

class Button;
class CanvasLayout;
class DragArea;
class PointerDownRelay;

class PointerRouter {
 public:
  /// Handles this frame's press, movement and release, in that order.
  void Route(const PointerState& pointer, const CanvasLayout& layout);
  /// Forgets the current press without clicking (the scene is going away).
  void Cancel();

  /// The index of the topmost element under `screen` that takes presses, the touch zone
  /// excepted; -1 when there is none.
  static int HitTest(const CanvasLayout& layout, Vec2 screen, int touchZone);
  /// The index of the touch zone's element, or -1: the first relay marked as the zone, else
  /// the lowest relay that covers the whole screen.
  static int FindTouchZone(const CanvasLayout& layout);

  /// Whether a press is being followed.
  bool Active() const { return _active; }
  /// The button held down by the current press, if any.
  Button* PressedButton() const { return _button.Get(); }
  /// Whether the current press has become a drag.
  bool Dragging() const { return _dragging; }

 private:
  void Press(Vec2 position, const CanvasLayout& layout);
  void Move(Vec2 position);
  void Release(Vec2 position, const CanvasLayout& layout, bool mayClick);

  bool _active = false;  // a press is being followed
  Ref<Button> _button;
  Ref<PointerDownRelay> _relay;
  Ref<DragArea> _dragArea;
  bool _dragging = false;
  float _dragScale = 1;  // screen pixels per canvas unit where the drag happens
  Vec2 _pressPosition{0};
  Vec2 _lastPosition{0};
};

}  // namespace shardshot
