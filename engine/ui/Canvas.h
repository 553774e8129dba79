#pragma once
// The root of a screen-space UI: it covers the whole screen and scales a layout made for a
// reference resolution (a 1080x1920 portrait phone) to any screen. The scale blends the width
// and height ratios: matchWidthOrHeight 0 follows the width, 1 the height. The default 1 keeps
// the full reference height on every screen, so a portrait layout stays intact on phones of any
// pixel density and in a landscape desktop window (which gets extra width instead).
//
// Canvas space: canvas units, origin at the canvas centre, y up. Elements are RectTransforms
// under the canvas object; canvases draw in sorting order, then in hierarchy order.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Rect2D.h"

namespace shardshot {

class RectTransform;

/// A camera's projection of a world point: screen pixels (origin top left, y down) in x and y,
/// and in z the distance in front of the camera (zero or less: behind it).
using WorldToScreen = std::function<Vec3(const Vec3& world)>;

class Canvas : public Component {
  SHARDSHOT_COMPONENT(Canvas)
 public:
  ~Canvas() override;
  void Describe(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  /// The screen size the layout was made for, in pixels (and canvas units).
  Vec2 ReferenceResolution() const { return _referenceResolution; }
  void SetReferenceResolution(Vec2 size) { _referenceResolution = size; }
  /// 0 scales by the width ratio, 1 by the height ratio, in between a logarithmic blend.
  float MatchWidthOrHeight() const { return _matchWidthOrHeight; }
  void SetMatchWidthOrHeight(float match) { _matchWidthOrHeight = match; }
  /// Canvases with a higher order draw over lower ones and see presses first.
  int SortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order) { _sortingOrder = order; }

  /// The screen this canvas covers, in pixels; the UI module keeps it current.
  Vec2 ScreenSize() const { return _screenSize; }
  void SetScreenSize(Vec2 size) { _screenSize = size; }
  /// Screen pixels per canvas unit.
  float Scale() const;
  /// The canvas size in canvas units (the whole screen).
  Vec2 Size() const { return _screenSize / Scale(); }
  /// The canvas rectangle in canvas space (centred on the origin).
  Rect2D Rect() const;

  /// A screen point (pixels, top left, y down) in canvas space.
  Vec2 ScreenToCanvas(Vec2 screen) const;
  /// A canvas point on the screen, in pixels.
  Vec2 CanvasToScreen(Vec2 canvas) const;
  /// The transform from canvas space to screen pixels.
  Mat3 CanvasToScreenMatrix() const;
  /// A world point in canvas space, through a camera; empty when the point is behind the camera.
  std::optional<Vec2> WorldToCanvas(const Vec3& world, const WorldToScreen& camera) const;

  /// Whether no canvas sits above this one in the hierarchy (only root canvases map to the screen).
  bool IsRoot() const;
  /// Every enabled canvas of every engine, in the order they were enabled.
  static const std::vector<Canvas*>& EnabledCanvases();

 private:
  Vec2 _referenceResolution{1080, 1920};
  float _matchWidthOrHeight = 1;
  int _sortingOrder = 0;
  Vec2 _screenSize{720, 1280};
};

}  // namespace shardshot
