/*
 * Builds UI components the way authored layouts do: each is created by its type name from a
 * registry, reads its fields from JSON and is then attached to an object. One shared list collects
 * the faults, so a test can ask for none or compare the exact messages. References to other
 * objects are recorded while reading and bound once the objects exist. The same field description
 * also writes a component out, which the round trip relies on.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/ui/Button.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerDownRelay.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Text.h"

namespace shardshot::testing {
namespace {

using nlohmann::json;

// Layouts are authored as templates: components made by type name, fields read from JSON.
class UiFieldsTest : public UiFixture {
 public:
  UiFieldsTest() { RegisterUiComponents(registry); }

  /// Adds a component by type name to `object` and reads its fields; returns the faults.
  Component& Author(SceneObject& object, const char* type, const json& fields, ContentErrors& errors,
                    std::vector<PendingRef>* refs = nullptr) {
    auto component = registry.Create(type);
    EXPECT_NE(component, nullptr) << type;
    // The file name and type given here become the start of each message, as in
    // "content/ui/Hud.json: Image.colour: unknown field".
    Fields f(fields, "content/ui/Hud.json", std::string(type), errors, refs);
    component->Describe(f);
    // Must follow `Describe`: a field can be called unknown only after the component has asked for
    // all those it knows.
    f.Finish();
    // The fields are read before the component is attached, so `Describe` cannot rely on an owning
    // object.
    return object.AddComponent(component);
  }

  ComponentRegistry registry;
};

TEST_F(UiFieldsTest, AnAuthoredButtonPanelComesOutAsDescribed) {
  ContentErrors errors;
  SceneObject& canvasObject = engine.CreateObject("Hud");
  auto& canvas = static_cast<Canvas&>(
      Author(canvasObject, "Canvas", {{"referenceResolution", {1080, 1920}}, {"matchWidthOrHeight", 1}}, errors));
  SceneObject& buttonObject = engine.CreateObject("Upgrade", &canvasObject.GetTransform());
  SceneObject& labelObject = engine.CreateObject("Label", &buttonObject.GetTransform());
  // Passed for the button alone, the one component here with a reference to another object.
  std::vector<PendingRef> refs;
  auto& rect = static_cast<RectTransform&>(Author(buttonObject, "RectTransform",
                                                  {{"anchorMin", {0.5, 0}},
                                                   {"anchorMax", {0.5, 0}},
                                                   {"pivot", {0.5, 0}},
                                                   {"anchoredPosition", {0, 80}},
                                                   {"sizeDelta", {320, 140}}},
                                                  errors));
  auto& image = static_cast<Image&>(Author(
      buttonObject, "Image", {{"color", "#ffcc00"}, {"cornerRadius", 36}, {"fillMethod", "Radial"}, {"fillAmount", 0.25}},
      errors));
  // "Upgrade/Label" is a path, and the label has no Text yet when it is read. The button therefore
  // leaves a pending entry and gets its target when `bind` is called further down.
  auto& button = static_cast<Button&>(
      Author(buttonObject, "Button", {{"pressedScale", 0.9}, {"targetGraphic", "Upgrade/Label"}}, errors, &refs));
  Author(labelObject, "RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}, errors);
  auto& text = static_cast<Text&>(Author(
      labelObject, "Text",
      {{"text", "<b>LEVEL 3</b>"}, {"fontSize", 48}, {"alignment", "LowerRight"}, {"outlineWidth", 3}}, errors));
  ASSERT_TRUE(errors.Empty()) << errors.Messages().front();

  // References bind once the tree exists (the template loader does this).
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0].path, "Upgrade/Label");
  ASSERT_TRUE(refs[0].bind(labelObject));

  EXPECT_EQ(canvas.MatchWidthOrHeight(), 1);
  EXPECT_EQ(rect.AnchoredPosition(), Vec2(0, 80));
  // Half of 1080 less half of 320 gives x 380. The bottom edge is 80 above 1920, at 1840, and the
  // height of 140 puts the top at 1700.
  EXPECT_EQ(rect.ScreenRect(), (Rect2D{{380, 1700}, {320, 140}})) << "bottom centre, 80 up";
  // The hex byte cc is 204, and 204 / 255 = 0.8. Alpha is left out and comes out as 1.
  EXPECT_EQ(image.GetColor(), Color(1, 0.8f, 0, 1));
  EXPECT_EQ(image.FillMethod(), ImageFill::Radial);
  EXPECT_EQ(image.FillAmount(), 0.25f);
  EXPECT_EQ(button.TargetGraphic(), &text);
  EXPECT_EQ(text.Alignment(), TextAlignment::LowerRight);
  // Anchors from 0 to 1 with a zero size delta stretch the label to its parent's 320x140.
  EXPECT_EQ(text.GetComponent<RectTransform>()->Rect().size, Vec2(320, 140));

  // The same list writes a dump that reads back to the same values.
  json dump;
  // Given only a JSON value, `Fields` writes into it, so the same `Describe` call now saves.
  Fields out(dump);
  text.Describe(out);
  // Enums are written by name, so a dump does not depend on their numeric order.
  EXPECT_EQ(dump["alignment"], "LowerRight");
  EXPECT_EQ(dump["text"], "<b>LEVEL 3</b>");
  Text copy;
  Fields in(dump, "dump", "Text", errors);
  copy.Describe(in);
  EXPECT_TRUE(in.Finish());
  EXPECT_EQ(copy.FontSize(), 48);
  EXPECT_EQ(copy.OutlineWidth(), 3);
}

TEST_F(UiFieldsTest, FaultsNameTheFileTheFieldAndTheReason) {
  ContentErrors errors;
  SceneObject& o = engine.CreateObject("Panel");
  // A bad value does not stop the reading: the unknown "colour" in the same object is reported as
  // well.
  Author(o, "Image", {{"fillMethod", "Spiral"}, {"colour", "#ffffff"}}, errors);
  Author(o, "Text", {{"alignment", 12}, {"fontSize", "big"}}, errors);
  Author(o, "RectTransform", {{"sizeDelta", {1, 2, 3}}}, errors);
  Author(o, "PointerDownRelay", {{"touchZone", "yes"}}, errors);
  const std::vector<std::string> expected = {
      "content/ui/Hud.json: Image.fillMethod: 'Spiral' is not one of None, Horizontal, Vertical, Radial",
      "content/ui/Hud.json: Image.colour: unknown field",
      "content/ui/Hud.json: Text.fontSize: expected a number",
      "content/ui/Hud.json: Text.alignment: enum value 12 is out of range",
      "content/ui/Hud.json: RectTransform.sizeDelta: expected [x, y]",
      "content/ui/Hud.json: PointerDownRelay.touchZone: expected true or false",
  };
  // The comparison covers order too. For Text the font size comes before the alignment, although
  // the JSON gives them the other way round, so messages follow the order in which `Describe`
  // reads the fields.
  EXPECT_EQ(errors.Messages(), expected);
}

TEST_F(UiFieldsTest, EveryUiComponentIsMadeByItsName) {
  for (const char* name :
       {"Canvas", "RectTransform", "Image", "Text", "Button", "PointerDownRelay", "DragArea", "ProgressBar"}) {
    auto c = registry.Create(name);
    ASSERT_NE(c, nullptr) << name;
    // The registered name and the component's own `TypeName` are given separately and must agree.
    EXPECT_STREQ(c->TypeName(), name);
  }
}

}  // namespace
}  // namespace shardshot::testing
