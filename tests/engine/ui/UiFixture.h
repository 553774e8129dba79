#pragma once
// A headless engine with the UI module, a pointer the test drives frame by frame, and helpers
// that build canvases and elements.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "engine/core/ContentLocation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"

namespace shardshot {
inline void PrintTo(const Rect2D& r, std::ostream* os) {
  *os << "{(" << r.min.x << ", " << r.min.y << ") size (" << r.size.x << ", " << r.size.y << ")}";
}
}  // namespace shardshot

namespace shardshot::testing {

class UiFixture : public ::testing::Test {
 public:
  UiFixture() {
    Log::SetQuiet(true);
    auto module = std::make_unique<UiModule>(engine, DefaultContentDir());
    ui = module.get();
    ui->SetPointerSource([this] { return pointer; });
    engine.AddModule(std::move(module));
    SetScreen(1080, 1920);
  }

  void SetScreen(float width, float height) {
    screen = {width, height};
    ui->SetScreenSize(screen);
    for (Canvas* c : Canvas::EnabledCanvases()) c->SetScreenSize(screen);
  }

  Canvas& MakeCanvas(const std::string& name = "Canvas") {
    SceneObject& o = engine.CreateObject(name);
    Canvas& canvas = o.AddComponent<Canvas>();
    canvas.SetScreenSize(screen);
    return canvas;
  }

  /// An element under `parent`, anchored between `anchorMin` and `anchorMax`.
  RectTransform& MakeElement(const std::string& name, Component& parent, Vec2 anchorMin, Vec2 anchorMax,
                             Vec2 position, Vec2 sizeDelta, Vec2 pivot = Vec2(0.5f)) {
    SceneObject& o = engine.CreateObject(name, &parent.GetTransform());
    RectTransform& rect = o.AddComponent<RectTransform>();
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetPivot(pivot);
    rect.SetSizeDelta(sizeDelta);
    rect.SetAnchoredPosition(position);
    return rect;
  }
  /// A centred element of a fixed size.
  RectTransform& MakeBox(const std::string& name, Component& parent, Vec2 position, Vec2 size) {
    return MakeElement(name, parent, Vec2(0.5f), Vec2(0.5f), position, size);
  }
  /// An element covering its parent.
  RectTransform& MakeStretched(const std::string& name, Component& parent) {
    return MakeElement(name, parent, Vec2(0), Vec2(1), Vec2(0), Vec2(0));
  }

  // One frame each.
  void Press(Vec2 p) { Frame({p, true, false, true}); }
  void MoveTo(Vec2 p) { Frame({p, false, false, true}); }
  void Release(Vec2 p) { Frame({p, false, true, false}); }
  void Tap(Vec2 p) { Frame({p, true, true, false}); }
  void Idle() { Frame({pointer.position, false, false, pointer.held}); }
  void Frame(const PointerState& state) {
    pointer = state;
    engine.Step();
  }

  OverlayList Draw() {
    OverlayList list;
    ui->BuildOverlay(list, static_cast<int>(screen.x), static_cast<int>(screen.y));
    return list;
  }

  Engine engine;
  UiModule* ui = nullptr;
  PointerState pointer;
  Vec2 screen{1080, 1920};
};

/// The screen-space bounds of a run of overlay vertices.
inline Rect2D BoundsOf(const std::vector<OverlayVertex>& vertices, size_t first = 0, size_t count = SIZE_MAX) {
  Vec2 lo(INFINITY), hi(-INFINITY);
  for (size_t i = first; i < vertices.size() && i - first < count; ++i) {
    lo = glm::min(lo, vertices[i].position);
    hi = glm::max(hi, vertices[i].position);
  }
  return {lo, hi - lo};
}

/// Rectangles equal to a hundredth of a pixel.
inline void ExpectNear(const Rect2D& actual, const Rect2D& expected) {
  EXPECT_NEAR(actual.min.x, expected.min.x, 0.01f);
  EXPECT_NEAR(actual.min.y, expected.min.y, 0.01f);
  EXPECT_NEAR(actual.size.x, expected.size.x, 0.01f);
  EXPECT_NEAR(actual.size.y, expected.size.y, 0.01f);
}

/// Area covered by a run of triangles, in square pixels.
inline float AreaOf(const std::vector<OverlayVertex>& v) {
  float area = 0;
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    const Vec2 a = v[i + 1].position - v[i].position, b = v[i + 2].position - v[i].position;
    area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
  }
  return area;
}

}  // namespace shardshot::testing
