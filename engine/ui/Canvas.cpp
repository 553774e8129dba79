/*
 * Maps between screen pixels and canvas units, and keeps a process-wide list of the enabled
 * canvases. Every mapping goes through Scale, which depends on the current screen size, so that
 * size must be set before a rectangle or matrix is asked for.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/ui/UiModule.h"

namespace shardshot {
namespace {

std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

// Harmless when the canvas is not listed, so OnDisable and the destructor may both run it.
void Unlist(Canvas* canvas) { std::erase(Registry(), canvas); }

}  // namespace

Canvas::~Canvas() { Unlist(this); }

void Canvas::Describe(Fields& f) {
  f("referenceResolution", _referenceResolution, Above(0, 100000));
  f("matchWidthOrHeight", _matchWidthOrHeight, Between(0, 1));
  f("sortingOrder", _sortingOrder, Between(-32768, 32767));
}

void Canvas::Awake() {
  if (auto* ui = Object().GetEngine().GetModule<UiModule>()) _screenSize = ui->ScreenSize();
}

void Canvas::OnEnable() {
  if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
}

void Canvas::OnDisable() { Unlist(this); }

const std::vector<Canvas*>& Canvas::EnabledCanvases() { return Registry(); }

float Canvas::Scale() const {
  if (_screenSize.x <= 0 || _screenSize.y <= 0 || _referenceResolution.x <= 0 || _referenceResolution.y <= 0)
    return 1;
  // Blending the logarithms makes a factor of 0.5 the geometric mean of the two ratios.
  const float byWidth = std::log2(_screenSize.x / _referenceResolution.x);
  const float byHeight = std::log2(_screenSize.y / _referenceResolution.y);
  const float match = math::Clamp01(_matchWidthOrHeight);
  return std::exp2(byWidth + (byHeight - byWidth) * match);
}

Rect2D Canvas::Rect() const {
  const Vec2 size = Size();
  return {-size * 0.5f, size};
}

Mat3 Canvas::CanvasToScreenMatrix() const {
  const float s = Scale();
  Mat3 m(1);
  m[0] = {s, 0, 0};
  // The minus sign turns y-up canvas units into y-down pixels; ScreenToCanvas undoes the same
  // flip.
  m[1] = {0, -s, 0};
  m[2] = {_screenSize.x * 0.5f, _screenSize.y * 0.5f, 1};
  return m;
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen) const {
  const float s = Scale();
  return {(screen.x - _screenSize.x * 0.5f) / s, (_screenSize.y * 0.5f - screen.y) / s};
}

Vec2 Canvas::CanvasToScreen(Vec2 canvas) const { return TransformPoint(CanvasToScreenMatrix(), canvas); }

std::optional<Vec2> Canvas::WorldToCanvas(const Vec3& world, const WorldToScreen& camera) const {
  if (!camera) return std::nullopt;
  const Vec3 screen = camera(world);
  // Written as a negation so that a NaN depth is rejected too.
  if (!(screen.z > 0)) return std::nullopt;
  return ScreenToCanvas({screen.x, screen.y});
}

bool Canvas::IsRoot() const {
  for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
    if (t->Object().GetComponent<Canvas>()) return false;
  return true;
}

}  // namespace shardshot
