#pragma once
// The rectangle of a UI element, placed within its parent's rectangle by anchors. The anchors
// are fractions of the parent rectangle (equal anchors pin a point, distinct ones stretch); the
// pivot is the fraction of this rectangle that sits at the anchored position and that rotation
// and scale turn about. sizeDelta is the size beyond what the anchors span.
//
// The element's own space has its origin at the pivot, y up, in canvas units. Layout writes the
// placement into the object's Transform (local x, y); moving the Transform directly moves the
// anchored position along with it, so either may be used. Rotation and scale come from the
// Transform.
#include "engine/core/Component.h"
#include "engine/ui/Rect2D.h"

namespace shardshot {

class Canvas;

class RectTransform : public Component {
  SHARDSHOT_COMPONENT(RectTransform)
 public:
  void Describe(Fields& f) override;
  void Awake() override;

  Vec2 AnchorMin() const { return _anchorMin; }
  Vec2 AnchorMax() const { return _anchorMax; }
  /// Sets both anchors.
  void SetAnchors(Vec2 min, Vec2 max);
  Vec2 Pivot() const { return _pivot; }
  void SetPivot(Vec2 pivot);
  Vec2 SizeDelta() const { return _sizeDelta; }
  void SetSizeDelta(Vec2 size);
  /// The pivot's offset from the anchors' reference point, in canvas units.
  Vec2 AnchoredPosition() const;
  void SetAnchoredPosition(Vec2 position);

  /// This element's rectangle in its own space.
  Rect2D Rect() const;
  /// The rectangle this element is anchored in: the parent's rectangle, or the canvas.
  Rect2D ParentRect() const;
  /// The root canvas this element is drawn on, or null when there is none above it.
  Canvas* GetCanvas() const;
  /// The transform from this element's space to its canvas's space.
  Mat3 LocalToCanvas() const;
  /// A screen point (pixels) in this element's space.
  Vec2 ScreenToLocal(Vec2 screen) const;
  /// Axis-aligned bounds of the element on the screen, in pixels.
  Rect2D ScreenRect() const;

  /// Places the element within `parent` (the parent's rectangle in the parent's space), writes
  /// its Transform and returns its own rectangle. The layout pass calls it parents first.
  Rect2D Layout(const Rect2D& parent);

 private:
  Rect2D RectWithin(const Rect2D& parent) const;
  Vec2 AnchorReference(const Rect2D& parent) const;
  void Apply();  // places this element in its parent now, then its children

  Vec2 _anchorMin{0.5f};
  Vec2 _anchorMax{0.5f};
  Vec2 _pivot{0.5f};
  Vec2 _anchoredPosition{0};
  Vec2 _sizeDelta{100, 100};
  Vec2 _anchorReference{0};  // the parent point the Transform was last placed from
  Vec2 _written{0};          // the local x, y last written into the Transform
};

}  // namespace shardshot
