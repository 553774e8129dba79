#pragma once
// A pointer driven by a script of frames. Press, Move and Release queue a change for the frame
// being written; Wait starts later frames. Each input poll applies one frame of the script, so
// queueing Press then Release without a Wait delivers both in the same frame.
#include <deque>
#include <vector>

#include "engine/device/PointerSource.h"

namespace shardshot {

class ScriptedPointer : public PointerSource {
 public:
  void Press(Vec2 position);
  void Move(Vec2 position);
  /// Releases where the pointer last was.
  void Release();
  void Release(Vec2 position);
  /// The changes queued after this go to the frame `frames` later (at least one).
  void Wait(int frames = 1);
  /// Press at `position`, release one frame later.
  void Tap(Vec2 position);
  /// Press at `from`, move in equal steps over `frames` frames, release at `to` on the last one.
  void Drag(Vec2 from, Vec2 to, int frames);
  /// True when nothing is left to play.
  bool Idle() const { return _frames.empty(); }

  void Poll(Input& input) override;

 private:
  void Queue(PointerEvent::Kind kind, Vec2 position);
  std::deque<std::vector<PointerEvent>> _frames;
  Vec2 _last{0};
};

}  // namespace shardshot
