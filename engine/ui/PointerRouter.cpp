/*
 * Turns pointer states into button clicks, relay events and drags on the elements of a canvas
 * layout. A press picks its targets once, by hit test, and later moves and the release go to those
 * targets wherever the pointer is. They are held as refs because listeners may remove components
 * between calls. Route drives everything, one press at a time.
 */
#include "engine/ui/PointerRouter.h"

#include <cmath>
#include <utility>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/PointerDownRelay.h"

namespace shardshot {
namespace {

bool TakesPresses(const UiElement& e) { return e.button || e.relay || e.dragArea || e.blocksPointer; }

}  // namespace

// A marked relay wins wherever it stands in the list; otherwise the first relay covering the
// screen is taken, and -1 means there is none.
int PointerRouter::FindTouchZone(const CanvasLayout& layout) {
  const auto& elements = layout.Elements();
  for (size_t i = 0; i < elements.size(); ++i)
    if (elements[i].relay && elements[i].relay->TouchZone()) return static_cast<int>(i);
  const Vec2 screen = layout.ScreenSize();
  constexpr float kSlack = 0.5f;  // pixels of rounding a full-screen element may be off by
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!elements[i].relay) continue;
    const Rect2D b = CanvasLayout::ScreenBounds(elements[i]);
    if (b.min.x <= kSlack && b.min.y <= kSlack && b.Max().x >= screen.x - kSlack && b.Max().y >= screen.y - kSlack)
      return static_cast<int>(i);
  }
  return -1;
}

// Searches from the end, so later elements win. The touch zone is skipped and gets a press only
// when this returns -1.
int PointerRouter::HitTest(const CanvasLayout& layout, Vec2 screen, int touchZone) {
  const auto& elements = layout.Elements();
  for (int i = static_cast<int>(elements.size()) - 1; i >= 0; --i)
    if (i != touchZone && TakesPresses(elements[i]) && CanvasLayout::Contains(elements[i], screen)) return i;
  return -1;
}

void PointerRouter::Route(const PointerState& pointer, const CanvasLayout& layout) {
  if (pointer.pressed) {
    if (_active) Release(_lastPosition, layout, false);  // the release of the last press was missed
    Press(pointer.position, layout);
  }
  // Moving first delivers the last stretch as onDrag before the drag ends.
  if (_active) Move(pointer.position);
  // A pointer found up without a release (focus went elsewhere) ends the press, but clicks nothing.
  if (_active && (pointer.released || !pointer.held)) Release(pointer.position, layout, pointer.released);
}

// Resets the looks and forgets the press without raising pointer-up, end-drag or click.
void PointerRouter::Cancel() {
  if (Button* b = _button.Get()) b->SetPressed(false);
  if (DragArea* d = _dragArea.Get()) d->SetDragging(false);
  *this = PointerRouter();
}

void PointerRouter::Press(Vec2 position, const CanvasLayout& layout) {
  _active = true;
  _pressPosition = _lastPosition = position;
  const auto& elements = layout.Elements();
  const int zone = FindTouchZone(layout);
  const int hit = HitTest(layout, position, zone);
  if (hit < 0) {
    if (zone >= 0 && CanvasLayout::Contains(elements[zone], position)) {
      _relay = MakeRef(elements[zone].relay);
      elements[zone].relay->onPointerDown.Invoke(position);
    }
    return;
  }
  const UiElement& e = elements[hit];
  // Look the drag area up before any listener runs: listeners may change the hierarchy.
  for (int i = hit; i >= 0; i = elements[i].parent)
    if (elements[i].dragArea) {
      _dragArea = MakeRef(elements[i].dragArea);
      _dragScale = elements[i].canvas->Scale();
      break;
    }
  // A button that is not interactable still stops the press but is never held.
  if (e.button && e.button->Interactable()) {
    _button = MakeRef(e.button);
    e.button->SetPressed(true);
  }
  if (e.relay) {
    _relay = MakeRef(e.relay);
    e.relay->onPointerDown.Invoke(position);
  }
}

void PointerRouter::Move(Vec2 position) {
  const Vec2 last = std::exchange(_lastPosition, position);
  DragArea* drag = _dragArea.Get();
  if (!drag) return;
  Vec2 delta = position - last;
  if (!_dragging) {
    const Vec2 moved = position - _pressPosition;
    // The zero check keeps a still pointer from starting a drag when the threshold is 0.
    if (moved == Vec2(0) || std::sqrt(glm::dot(moved, moved)) < drag->DragThreshold()) return;
    _dragging = true;
    drag->SetDragging(true);
    if (Button* b = _button.Get()) b->SetPressed(false);  // a drag is not a click
    _button.Reset();
    drag->onBeginDrag.Invoke({position, Vec2(0), Vec2(0)});
    if (!_dragArea) return;  // a listener removed it
    // The first drag step includes the distance held back: with threshold 10, moves of 6 then 6
    // pixels along x give a delta of 12.
    delta = moved;
  }
  // The third value is in canvas units with y up: at scale 2, (12, 4) pixels becomes (6, -2).
  if (delta != Vec2(0)) drag->onDrag.Invoke({position, delta, Vec2(delta.x, -delta.y) / _dragScale});
}

void PointerRouter::Release(Vec2 position, const CanvasLayout& layout, bool mayClick) {
  Button* button = _button.Get();
  bool click = false;
  if (button) {
    const bool wasPressed = button->IsPressed();
    button->SetPressed(false);
    // A click needs the button still pressed and usable, and still the topmost hit under the
    // release point.
    if (mayClick && wasPressed && button->IsActiveAndEnabled() && button->Interactable()) {
      const int hit = HitTest(layout, position, FindTouchZone(layout));
      click = hit >= 0 && layout.Elements()[hit].button == button;
    }
  }
  // Everything needed is copied out before the reset, so listeners run with the router already
  // idle.
  DragArea* drag = _dragging ? _dragArea.Get() : nullptr;
  PointerDownRelay* relay = _relay.Get();
  const Ref<Button> clicked = click ? _button : Ref<Button>();
  const Vec2 delta = position - _lastPosition;
  const float scale = _dragScale;
  *this = PointerRouter();

  if (drag) {
    drag->SetDragging(false);
    drag->onEndDrag.Invoke({position, delta, Vec2(delta.x, -delta.y) / scale});
  }
  if (relay) relay->onPointerUp.Invoke(position);
  if (Button* b = clicked.Get()) b->onClick.Invoke();
}

}  // namespace shardshot
