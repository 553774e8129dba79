/*
 * Turns pointer events into state held by the system, then publishes that state to the components.
 * Init hooks the touch zone's press event, OnPointerDown records where the press began, and Run
 * follows the pointer until it is released and writes the result to each matching entity.
 */
#include "game/player/TouchSystem.h"

#include "engine/device/Input.h"
#include "engine/ecs/Injector.h"
#include "engine/ui/PointerDownRelay.h"
#include "game/screens/EmitterUc.h"

namespace shardshot {

void TouchSystem::Inject(Injector& in) {
  in(_touchFilter);
  in(_emitterUc);
}

void TouchSystem::Init() {
  _emitterUc->touchZoneTrigger->onPointerDown.AddListener(_emitterUc->Life(), [this](Vec2) { OnPointerDown(); });
}

void TouchSystem::OnPointerDown() {
  // Nothing here clears this again: it says that a touch has ever happened, while _touch says that
  // one is going on now.
  _hasTouch = true;
  _pointerDown = true;
  Vec2 p = Input::Current().Pointer().position;
  // Both points start equal, so a drag measured between them begins at zero length.
  _startPosition = _touchPosition = Vec3(p, 0);
}

void TouchSystem::Run() {
  if (_touchFilter.IsEmpty()) return;
  const PrimaryPointer& pointer = Input::Current().Pointer();
  if (_pointerDown) {
    _touch = true;
    _touchPosition = Vec3(pointer.position, 0);
  }
  // After the press step, so a press and a lift seen in one frame leave the finger up.
  if (pointer.released) {
    _pointerDown = false;
    _touch = false;
  }
  for (auto entry : _touchFilter) {
    TouchComponent& t = entry.Get<TouchComponent>();
    t.Touched = _touch;
    t.TouchPosition = Vec2(_touchPosition);
    t.StartPosition = Vec2(_startPosition);
    t.HasTouch = _hasTouch;
  }
}

}  // namespace shardshot
