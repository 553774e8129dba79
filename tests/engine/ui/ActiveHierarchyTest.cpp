// An element draws and takes presses only while it and every one of its ancestors are active,
// however the flags got there: a badge switched on under a hidden group (as a counter refresh
// does while its HUD group is off) stays out of sight and out of reach until the group shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerDownRelay.h"
#include "engine/ui/PointerRouter.h"

namespace shardshot::testing {
namespace {

// Canvas > Group > Panel > Badge, all centred; the badge is a 100x100 red button at the centre
// of the 1080x1920 screen, over a full-screen touch zone. Only the badge draws.
class ActiveHierarchyTest : public UiFixture {
 public:
  ActiveHierarchyTest() : canvas(MakeCanvas("Hud")) {
    PointerDownRelay& zone = MakeStretched("TouchZone", canvas).Object().AddComponent<PointerDownRelay>();
    zone.SetTouchZone(true);
    zone.onPointerDown.AddListener([this](Vec2) { heard.push_back("zone"); });
    group = &MakeStretched("Group", canvas).Object();
    panel = &MakeStretched("Panel", *group->GetComponent<RectTransform>()).Object();
    badge = &MakeBox("Badge", *panel->GetComponent<RectTransform>(), {0, 0}, {100, 100}).Object();
    badge->AddComponent<Image>().SetColor(kRed);
    badge->AddComponent<Button>().onClick.AddListener([this] { heard.push_back("badge"); });
  }

  /// Red triangles drawn this frame, in vertices.
  size_t RedVertices() {
    size_t n = 0;
    for (const auto& batch : Draw().batches)
      for (const auto& v : batch.vertices) n += v.color == kRed;
    return n;
  }
  /// Whether the layout puts the badge under the centre of the screen.
  bool BadgeHitTested() {
    CanvasLayout layout;
    layout.Build(engine, screen);
    const int hit = PointerRouter::HitTest(layout, kCentre, PointerRouter::FindTouchZone(layout));
    return hit >= 0 && layout.Elements()[hit].object == badge;
  }

  static constexpr Color kRed{1, 0, 0, 1};
  static constexpr Vec2 kCentre{540, 960};
  Canvas& canvas;
  SceneObject* group = nullptr;
  SceneObject* panel = nullptr;
  SceneObject* badge = nullptr;
  std::vector<std::string> heard;
};

TEST_F(ActiveHierarchyTest, AnElementDrawsAndTakesPressesOnlyWhenEveryAncestorIsActive) {
  enum Who { Group, Panel, Badge };
  const struct {
    const char* name;
    std::vector<std::pair<Who, bool>> steps;  // SetActive calls, in order
    bool shown;
  } cases[] = {
      {"all active", {}, true},
      {"the badge off", {{Badge, false}}, false},
      {"its parent off", {{Panel, false}}, false},
      {"its grandparent off", {{Group, false}}, false},
      {"every level off", {{Group, false}, {Panel, false}, {Badge, false}}, false},
      {"the badge switched on under a hidden grandparent", {{Group, false}, {Badge, false}, {Badge, true}}, false},
      {"the badge switched on under a hidden parent", {{Badge, false}, {Panel, false}, {Badge, true}}, false},
      {"the grandparent shown again over a hidden parent", {{Panel, false}, {Group, false}, {Group, true}}, false},
      {"the parent shown again under a hidden grandparent", {{Group, false}, {Panel, false}, {Panel, true}}, false},
      {"every level shown again, innermost first",
       {{Group, false}, {Panel, false}, {Badge, false}, {Badge, true}, {Panel, true}, {Group, true}},
       true},
      {"every level shown again, outermost first",
       {{Group, false}, {Panel, false}, {Badge, false}, {Group, true}, {Panel, true}, {Badge, true}},
       true},
  };
  SceneObject* const objects[] = {group, panel, badge};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (SceneObject* o : objects) o->SetActive(true);
    for (const auto& [who, active] : c.steps) objects[who]->SetActive(active);
    heard.clear();

    EXPECT_EQ(RedVertices(), c.shown ? 6u : 0u) << "drawn";
    EXPECT_EQ(BadgeHitTested(), c.shown) << "hit-tested";
    Tap(kCentre);
    EXPECT_EQ(heard, std::vector<std::string>{c.shown ? "badge" : "zone"}) << "the tap's listener";
  }
}

}  // namespace
}  // namespace shardshot::testing
