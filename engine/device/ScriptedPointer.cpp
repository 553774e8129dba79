/*
 * Plays a queued script into an Input, one inner list of changes per poll. Writing happens at the
 * back of the frame queue and playing at the front, so a script can be extended while it runs.
 */
#include "engine/device/ScriptedPointer.h"

#include <algorithm>

namespace shardshot {

void ScriptedPointer::Queue(PointerEvent::Kind kind, Vec2 position) {
  if (_frames.empty()) _frames.emplace_back();
  _frames.back().push_back({kind, position});
  _last = position;
}

void ScriptedPointer::Press(Vec2 position) { Queue(PointerEvent::Kind::Down, position); }
void ScriptedPointer::Move(Vec2 position) { Queue(PointerEvent::Kind::Move, position); }
void ScriptedPointer::Release() { Queue(PointerEvent::Kind::Up, _last); }
void ScriptedPointer::Release(Vec2 position) { Queue(PointerEvent::Kind::Up, position); }

void ScriptedPointer::Wait(int frames) {
  // The frame being written stays in place (even when empty, it is a frame of doing nothing).
  if (_frames.empty()) _frames.emplace_back();
  // On an empty script Wait(1) leaves two frames: an idle one for the next poll, and the one that
  // later changes go into.
  for (int i = 0; i < std::max(frames, 1); ++i) _frames.emplace_back();
}

void ScriptedPointer::Tap(Vec2 position) {
  Press(position);
  Wait(1);
  Release(position);
}

void ScriptedPointer::Drag(Vec2 from, Vec2 to, int frames) {
  frames = std::max(frames, 1);
  Press(from);
  for (int i = 1; i < frames; ++i) {
    Wait(1);
    // From x 0 to 100 over 4 frames this gives 25, 50 and 75; the step after the loop lands on
    // exactly 100.
    Move(from + (to - from) * (static_cast<float>(i) / frames));
  }
  Wait(1);
  Move(to);
  Release(to);
}

void ScriptedPointer::Poll(Input& input) {
  if (_frames.empty()) return;
  for (const PointerEvent& e : _frames.front()) input.Apply(e);
  _frames.pop_front();
}

}  // namespace shardshot
