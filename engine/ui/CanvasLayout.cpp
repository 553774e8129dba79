/*
 * Flattens the UI hierarchy into a list of elements in draw order. Build picks and sorts one
 * engine's root canvases, then Visit walks each tree depth first, composing every element's
 * matrices from its parent's. Each element refers to its graphics by an index range into a shared
 * list. Both lists hold raw pointers, so Build must run again before they are used once an object
 * has been destroyed.
 */
#include "engine/ui/CanvasLayout.h"

#include <algorithm>
#include <cmath>
#include <glm/mat3x3.hpp>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerDownRelay.h"
#include "engine/ui/RectTransform.h"

namespace shardshot {
namespace {

/// Where a canvas sits in draw order: its sorting order, then its root's creation order, then
/// the sibling indices down to it.
struct CanvasOrder {
  Canvas* canvas;
  int sortingOrder;
  size_t rootIndex;
  // Compared element by element: {0, 2} comes before {1}, whatever the depth.
  std::vector<int> path;
};

}  // namespace

Mat3 LocalMatrix(const Transform& t) {
  // glm matrices are indexed by column, so m[3] is the translation.
  const Mat4 m = math::Compose(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
  // The UI is flat: keep the x and y columns and the translation, seen along z.
  Mat3 r(1);
  r[0] = {m[0][0], m[0][1], 0};
  r[1] = {m[1][0], m[1][1], 0};
  r[2] = {m[3][0], m[3][1], 1};
  return r;
}

void CanvasLayout::Build(Engine& engine, Vec2 screenSize) {
  _elements.clear();
  _graphics.clear();
  _screenSize = screenSize;

  std::vector<CanvasOrder> canvases;
  for (Canvas* canvas : Canvas::EnabledCanvases()) {
    if (&canvas->Object().GetEngine() != &engine || !canvas->IsActiveAndEnabled() || !canvas->IsRoot()) continue;
    CanvasOrder order{canvas, canvas->SortingOrder(), 0, {}};
    const Transform* t = &canvas->GetTransform();
    // Stops before the root, whose place is given by rootIndex instead.
    for (; t->Parent(); t = t->Parent()) order.path.push_back(t->SiblingIndex());
    std::reverse(order.path.begin(), order.path.end());
    canvases.push_back(std::move(order));
  }
  // A lone canvas needs no order, so its rootIndex stays 0 and the search is skipped.
  if (canvases.size() > 1) {
    // Roots come in creation order; only the roots holding canvases need their place found.
    const auto objects = engine.Objects();
    for (auto& c : canvases) {
      const SceneObject* root = &c.canvas->GetTransform().Root().Object();
      c.rootIndex = static_cast<size_t>(std::find(objects.begin(), objects.end(), root) - objects.begin());
    }
    std::stable_sort(canvases.begin(), canvases.end(), [](const CanvasOrder& a, const CanvasOrder& b) {
      return std::tie(a.sortingOrder, a.rootIndex, a.path) < std::tie(b.sortingOrder, b.rootIndex, b.path);
    });
  }

  for (const auto& c : canvases) {
    Canvas& canvas = *c.canvas;
    // Must come before Rect and CanvasToScreenMatrix, which both derive from the screen size.
    canvas.SetScreenSize(screenSize);
    UiElement root;
    root.object = &canvas.Object();
    root.canvas = &canvas;
    root.rect = canvas.Rect();
    root.toScreen = root.hitToScreen = canvas.CanvasToScreenMatrix();
    Visit(canvas.Object(), canvas, root, -1);
  }
}

// For the canvas object itself, parentIndex is -1 and `parent` carries the ready-made rectangle
// and matrices, which are taken over unchanged.
void CanvasLayout::Visit(SceneObject& object, Canvas& canvas, const UiElement& parent, int parentIndex) {
  UiElement e;
  e.object = &object;
  e.canvas = &canvas;
  e.parent = parentIndex;
  // One pass over the components finds everything the element is.
  RectTransform* rect = nullptr;
  // The range is closed before any child is visited, so the graphics of one element stay
  // contiguous.
  e.graphicsBegin = static_cast<int>(_graphics.size());
  for (const auto& component : object.Components()) {
    Component* c = component.get();
    // Checked ahead of the running test: a disabled RectTransform still lays out its element. The
    // first of each kind wins.
    if (auto* r = dynamic_cast<RectTransform*>(c)) {
      if (!rect) rect = r;
      continue;
    }
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c)) {
      _graphics.push_back(g);
      e.blocksPointer = e.blocksPointer || g->BlocksPointer();
    } else if (auto* b = dynamic_cast<Button*>(c)) {
      if (!e.button) e.button = b;
    } else if (auto* relay = dynamic_cast<PointerDownRelay*>(c)) {
      if (!e.relay) e.relay = relay;
    } else if (auto* drag = dynamic_cast<DragArea*>(c)) {
      if (!e.dragArea) e.dragArea = drag;
    }
  }
  e.graphicsEnd = static_cast<int>(_graphics.size());

  if (parentIndex < 0) {  // the canvas itself
    e.rect = parent.rect;
    e.toScreen = parent.toScreen;
    e.hitToScreen = parent.hitToScreen;
  } else {
    // Without a RectTransform the element takes its parent's rectangle.
    e.rect = rect ? rect->Layout(parent.rect) : parent.rect;
    const Mat3 local = LocalMatrix(object.GetTransform());
    e.hitToScreen = parent.hitToScreen * local;
    e.toScreen = parent.toScreen * local;
    if (e.button && e.button->IsPressed()) {  // the pressed look shrinks it about its pivot
      // Scaling only the two axis columns keeps the translation, so the local origin stays put: at
      // 0.94 a point at x = 100 is drawn where 94 was. Children inherit the shrink through
      // toScreen, while hitToScreen stays full size and the press cannot slip off the edge.
      e.toScreen[0] *= e.button->PressedScale();
      e.toScreen[1] *= e.button->PressedScale();
    }
  }

  const int index = static_cast<int>(_elements.size());
  _elements.push_back(e);  // children are placed in the copy `e`: the list grows under them
  for (Transform* child : object.GetTransform().Children()) {
    SceneObject& o = child->Object();
    // Skipping an object drops its whole subtree.
    if (o.ActiveInHierarchy() && !o.IsDestroyed()) Visit(o, canvas, e, index);
  }
}

bool CanvasLayout::Contains(const UiElement& element, Vec2 screen) {
  // An element scaled to zero on an axis has no inverse and covers no area, so no point hits it.
  if (std::abs(glm::determinant(element.hitToScreen)) < 1e-12f) return false;
  return element.rect.Contains(TransformPoint(glm::inverse(element.hitToScreen), screen));
}

Rect2D CanvasLayout::ScreenBounds(const UiElement& element) {
  const Rect2D& r = element.rect;
  Vec2 lo(INFINITY), hi(-INFINITY);
  // All four corners are needed because the element may be rotated; the result is the upright box
  // around it. A 100x100 pixel square turned by 45 degrees gives a box about 141 pixels wide.
  for (Vec2 corner : {r.min, r.Max(), Vec2(r.min.x, r.Max().y), Vec2(r.Max().x, r.min.y)}) {
    const Vec2 p = TransformPoint(element.hitToScreen, corner);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi - lo};
}

}  // namespace shardshot
