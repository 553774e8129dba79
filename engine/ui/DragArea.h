#pragma once
// An element that can be dragged (the gun carousel). A press on it, or on anything inside it
// that does not drag itself, becomes a drag once the pointer has moved dragThreshold pixels:
// onBeginDrag, then onDrag for every frame the pointer moves, then onEndDrag on release. The
// deltas of onDrag add up to the whole movement since the press. A drag cancels the click of a
// button it started on.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace shardshot {

/// Where the pointer is and how far it moved since the last drag event.
struct DragInfo {
  Vec2 position{0};     // screen pixels, origin top left, y down
  Vec2 delta{0};        // screen pixels
  Vec2 canvasDelta{0};  // the same movement in canvas units, y up
};

class DragArea : public Component {
  SHARDSHOT_COMPONENT(DragArea)
 public:
  Event<DragInfo> onBeginDrag;
  Event<DragInfo> onDrag;
  Event<DragInfo> onEndDrag;

  void Describe(Fields& f) override;
  void OnDisable() override { _dragging = false; }

  /// Screen pixels the pointer must move before a press becomes a drag.
  float DragThreshold() const { return _dragThreshold; }
  void SetDragThreshold(float pixels) { _dragThreshold = pixels; }
  /// Between onBeginDrag and onEndDrag.
  bool IsDragging() const { return _dragging; }
  /// Pointer routing marks the drag's start and end.
  void SetDragging(bool dragging) { _dragging = dragging; }

 private:
  float _dragThreshold = 10;
  bool _dragging = false;
};

}  // namespace shardshot
