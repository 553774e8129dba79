/*
 * Turns anchors, pivot, size and offset into a local position and a rectangle. Layout, reached
 * from Awake and the setters through Apply, writes the position into the Transform and remembers
 * it in _written beside _anchorReference; AnchoredPosition later compares against these to notice
 * outside moves. Rectangles are not stored: Rect derives them on each call by climbing through the
 * parents.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <glm/mat3x3.hpp>

#include "engine/core/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasLayout.h"

namespace shardshot {
namespace {

/// The rectangle an object gives its children: its own, its canvas's, or (for an object
/// without one) the one it was given.
Rect2D RectOf(const SceneObject& object) {
  if (auto* rect = object.GetComponent<RectTransform>()) return rect->Rect();
  if (auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->IsRoot()) return canvas->Rect();
  if (const Transform* parent = object.GetTransform().Parent()) return RectOf(parent->Object());
  return {};
}

}  // namespace

void RectTransform::Describe(Fields& f) {
  // Takes in a direct move of the Transform first, so the value written out matches where the
  // element stands.
  if (!f.Reading() && HasObject()) _anchoredPosition = AnchoredPosition();
  f("anchorMin", _anchorMin, Between(0, 1));
  f("anchorMax", _anchorMax, Between(0, 1));
  f("pivot", _pivot, Between(-10, 10));
  f("anchoredPosition", _anchoredPosition, Between(-100000, 100000));
  f("sizeDelta", _sizeDelta, Between(-100000, 100000));
}

void RectTransform::Awake() { Apply(); }

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  _anchoredPosition = AnchoredPosition();
  _anchorMin = min;
  _anchorMax = max;
  Apply();
}

void RectTransform::SetPivot(Vec2 pivot) {
  _anchoredPosition = AnchoredPosition();
  _pivot = pivot;
  Apply();
}

void RectTransform::SetSizeDelta(Vec2 size) {
  _anchoredPosition = AnchoredPosition();
  _sizeDelta = size;
  Apply();
}

Vec2 RectTransform::AnchoredPosition() const {
  if (!HasObject()) return _anchoredPosition;
  // With a reference of 50 and an offset of 10, _written is 60; moving the Transform to 75 then
  // gives 25. Before the first layout both fields are zero, so a nonzero local position counts
  // whole.
  const Vec2 local(GetTransform().LocalPosition());
  // Someone moved the Transform since layout placed it: that move is the anchored position now.
  return local != _written ? local - _anchorReference : _anchoredPosition;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  _anchoredPosition = position;
  Apply();
}

Vec2 RectTransform::AnchorReference(const Rect2D& parent) const {
  // Anchors 0 and 1, pivot 0.25 and a parent from -100 to 100 give -100 + 200 * 0.25 = -50.
  return parent.min + parent.size * (_anchorMin + (_anchorMax - _anchorMin) * _pivot);
}

Rect2D RectTransform::RectWithin(const Rect2D& parent) const {
  // In that same parent, a sizeDelta of -20 gives a size of 180, starting at -45.
  const Vec2 size = parent.size * (_anchorMax - _anchorMin) + _sizeDelta;
  return {-_pivot * size, size};
}

Rect2D RectTransform::Rect() const {
  if (!HasObject()) return RectWithin({});
  if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->IsRoot()) return canvas->Rect();
  return RectWithin(ParentRect());
}

Rect2D RectTransform::ParentRect() const {
  if (!HasObject()) return {};
  const Transform* parent = GetTransform().Parent();
  return parent ? RectOf(parent->Object()) : Rect2D{};
}

Rect2D RectTransform::Layout(const Rect2D& parent) {
  // Must run before _anchorReference changes, since an outside move is measured from the old
  // reference.
  _anchoredPosition = AnchoredPosition();
  _anchorReference = AnchorReference(parent);
  const Vec2 want = _anchorReference + _anchoredPosition;
  Transform& t = GetTransform();
  if (Vec2(t.LocalPosition()) != want) t.SetLocalPosition({want, t.LocalPosition().z});
  _written = want;
  return RectWithin(parent);
}

void RectTransform::Apply() {
  if (!HasObject()) return;
  auto* canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->IsRoot()) Layout(ParentRect());  // a root canvas covers the screen
  // Children anchored in this rectangle move with it at once, not at the next layout.
  for (Transform* child : GetTransform().Children())
    if (auto* rect = child->Object().GetComponent<RectTransform>()) rect->Apply();
}

Canvas* RectTransform::GetCanvas() const {
  if (!HasObject()) return nullptr;
  Canvas* found = nullptr;
  // Climbs to the top instead of stopping at the first hit, so the outermost canvas wins.
  for (const Transform* t = &GetTransform(); t; t = t->Parent())
    if (auto* canvas = t->Object().GetComponent<Canvas>()) found = canvas;
  return found;
}

Mat3 RectTransform::LocalToCanvas() const {
  Canvas* canvas = GetCanvas();
  const SceneObject* stop = canvas ? &canvas->Object() : nullptr;
  Mat3 m(1);
  // Each parent's matrix goes on the left, so a point passes through the element's own transform
  // first. The canvas's own Transform is left out.
  for (const Transform* t = &GetTransform(); t && &t->Object() != stop; t = t->Parent())
    m = LocalMatrix(*t) * m;
  return m;
}

Vec2 RectTransform::ScreenToLocal(Vec2 screen) const {
  Canvas* canvas = GetCanvas();
  const Mat3 toScreen = (canvas ? canvas->CanvasToScreenMatrix() : Mat3(1)) * LocalToCanvas();
  return TransformPoint(glm::inverse(toScreen), screen);
}

Rect2D RectTransform::ScreenRect() const {
  Canvas* canvas = GetCanvas();
  const Mat3 toScreen = (canvas ? canvas->CanvasToScreenMatrix() : Mat3(1)) * LocalToCanvas();
  const Rect2D r = Rect();
  Vec2 lo(INFINITY), hi(-INFINITY);
  // Rotation can put any corner at an extreme: at one pixel per unit, a 100 by 100 square turned
  // 45 degrees spans about 141.
  for (Vec2 corner : {r.min, r.Max(), Vec2(r.min.x, r.Max().y), Vec2(r.Max().x, r.min.y)}) {
    const Vec2 p = TransformPoint(toScreen, corner);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi - lo};
}

}  // namespace shardshot
