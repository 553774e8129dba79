#pragma once
// Passes presses on an element to whoever listens. Marked as the touch zone, it also takes every
// press that lands on no other UI element (the game's aiming area); without a marked one, the
// lowest relay that covers the whole screen is the touch zone.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace shardshot {

class PointerDownRelay : public Component {
  SHARDSHOT_COMPONENT(PointerDownRelay)
 public:
  /// Raised with the pointer's screen position (pixels) when a press lands on this relay.
  Event<Vec2> onPointerDown;
  /// Raised with the pointer's screen position when that press ends, wherever the pointer is.
  Event<Vec2> onPointerUp;

  void Describe(Fields& f) override;
  /// Marked as the touch zone: it takes the presses that land on no other element.
  bool TouchZone() const { return _touchZone; }
  void SetTouchZone(bool zone) { _touchZone = zone; }

 private:
  bool _touchZone = false;
};

}  // namespace shardshot
