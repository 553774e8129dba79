#pragma once
// One frame's layout of every canvas: the active UI elements in draw order, each with its
// rectangle and its transform to the screen. Draw order: canvases by sorting order, then in
// hierarchy order; within a canvas each object before its children, siblings in order, so later
// siblings and children draw over earlier ones. Pointer routing reads the same list backwards.
#include <vector>

#include "engine/ui/Rect2D.h"

namespace shardshot {

class Engine;
class SceneObject;
class Canvas;
class Button;
class DragArea;
class Graphic;
class PointerDownRelay;
class Transform;

struct UiElement {
  SceneObject* object = nullptr;
  Canvas* canvas = nullptr;  // the root canvas it is drawn on
  Rect2D rect;               // its rectangle in its own space
  Mat3 toScreen{1};          // own space to screen pixels, as drawn (pressed buttons shrink)
  Mat3 hitToScreen{1};       // the same without pressed looks: where presses land
  int parent = -1;           // index of the enclosing element; -1 for a canvas
  // The element's running pointer targets (null when absent, disabled or inactive).
  Button* button = nullptr;
  PointerDownRelay* relay = nullptr;
  DragArea* dragArea = nullptr;
  bool blocksPointer = false;  // a graphic here catches presses
  // The element's running graphics, in component order: a range of CanvasLayout::Graphics().
  int graphicsBegin = 0;
  int graphicsEnd = 0;
};

class CanvasLayout {
 public:
  /// Lays out the enabled root canvases of `engine` for a screen of `screenSize` pixels.
  void Build(Engine& engine, Vec2 screenSize);
  /// The laid-out elements in draw order.
  const std::vector<UiElement>& Elements() const { return _elements; }
  /// The running graphics of all elements, each element's in one range.
  const std::vector<Graphic*>& Graphics() const { return _graphics; }
  /// The screen the layout was made for, in pixels.
  Vec2 ScreenSize() const { return _screenSize; }

  /// Whether a screen point lies on the element (where presses land).
  static bool Contains(const UiElement& element, Vec2 screen);
  /// The element's bounds on the screen, in pixels, where presses land.
  static Rect2D ScreenBounds(const UiElement& element);

 private:
  void Visit(SceneObject& object, Canvas& canvas, const UiElement& parent, int parentIndex);

  std::vector<UiElement> _elements;
  std::vector<Graphic*> _graphics;
  Vec2 _screenSize{0};
};

/// A transform's local pose as seen on the flat UI: x, y, rotation about z and scale.
Mat3 LocalMatrix(const Transform& transform);

}  // namespace shardshot
