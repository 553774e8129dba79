/*
 * Turns a stream of pointer changes into state that lasts (position, held) and flags that live for
 * one frame (pressed, released). Of and Current fall back to one shared instance, so callers get a
 * valid reference even without a device module or an engine.
 */
#include "engine/device/Input.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/device/DeviceModule.h"

namespace shardshot {

void Input::BeginFrame() {
  _pointer.pressed = false;
  _pointer.released = false;
}

void Input::Apply(const PointerEvent& event) {
  switch (event.kind) {
    case PointerEvent::Kind::Down:
      // Returning here also skips the position and the observer, so an ignored press leaves no
      // trace.
      if (_pointer.held) return;
      _pointer.pressed = true;
      _pointer.held = true;
      break;
    case PointerEvent::Kind::Up:
      if (!_pointer.held) return;
      // A press and release in one frame leave both flags set with held false.
      _pointer.released = true;
      _pointer.held = false;
      break;
    case PointerEvent::Kind::Move:
      break;
  }
  _pointer.position = event.position;
  if (_observer) _observer(event);
}

void Input::SetObserver(std::function<void(const PointerEvent&)> observer) { _observer = std::move(observer); }

void Input::SetScreenSize(int width, int height) {
  _width = std::max(width, 1);
  _height = std::max(height, 1);
}

namespace {
Input& Unattached() {
  static Input input;
  return input;
}
}  // namespace

Input& Input::Of(Engine& engine) {
  if (auto* device = engine.GetModule<DeviceModule>()) return device->GetInput();
  return Unattached();
}

Input& Input::Current() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? Of(*engine) : Unattached();
}

}  // namespace shardshot
