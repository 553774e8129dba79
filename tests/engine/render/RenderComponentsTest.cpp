/*
 * Takes render components the way content supplies them: created by type name from a registry,
 * filled from JSON through Describe, then attached to an object. Results are read from the
 * collected errors, the log, the gathered frame or the render settings. The registry belongs to
 * the fixture, so each test registers the render components before it creates one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RenderFixture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/render/Environment.h"

namespace shardshot {
namespace {

class RenderComponentsTest : public testing::RenderFixture {
 protected:
  // Creates the named component on a new object and reads its fields from `json`.
  Component& Authored(const char* type, const nlohmann::json& json, ContentErrors& errors) {
    auto component = registry.Create(type);
    EXPECT_TRUE(component) << type;
    Fields f(json, "content/test.json", "components[0]", errors);
    // Fields are read before the component joins an object, so it is fully configured when
    // attached. The result of Finish is not checked here; callers judge the faults in `errors`.
    component->Describe(f);
    f.Finish();
    SceneObject& o = engine.CreateObject(type);
    return o.AddComponent(component);
  }
  ComponentRegistry registry;
  LogCapture log;
};

TEST_F(RenderComponentsTest, EveryRenderComponentCanBeNamedByTemplates) {
  RegisterRenderComponents(registry);
  for (const char* name : {"MeshRenderer", "MeshHolder", "Camera", "Light", "Environment", "ParticleSystem", "Outline",
                           "TextLabel3D"}) {
    auto c = registry.Create(name);
    ASSERT_TRUE(c) << name;
    // Compares the text, as the two names may be different pointers.
    EXPECT_STREQ(c->TypeName(), name);
  }
}

TEST_F(RenderComponentsTest, AnAuthoredRendererDrawsItsPrimitiveWithItsMaterial) {
  RegisterRenderComponents(registry);
  MakeCamera();
  ContentErrors errors;
  // The cast relies on the registry making a MeshRenderer for that name.
  auto& r = static_cast<MeshRenderer&>(Authored(
      "MeshRenderer",
      {{"mesh", "Sphere"}, {"material", {{"color", "#ff8000"}, {"lit", false}, {"blend", "Additive"}}}}, errors));
  EXPECT_TRUE(errors.Empty()) << errors.Messages().front();
  EXPECT_EQ(r.DrawnMesh(), Primitives::Sphere());
  EXPECT_EQ(r.GetMaterial().blend, BlendMode::Additive);
  const RenderFrame& f = Frame();
  // The additive blend puts the draw in the transparent list.
  ASSERT_EQ(f.transparent.size(), 1u);
  // 0x80 is 128, so green is 128 / 255, about 0.502; a colour of six digits gets alpha 1.
  EXPECT_EQ(f.transparent[0].instances[0].color, Color(1, 128 / 255.0f, 0, 1));
}

TEST_F(RenderComponentsTest, AuthoringFaultsNameTheFileAndThePlace) {
  RegisterRenderComponents(registry);
  ContentErrors errors;
  Authored("MeshRenderer", {{"mesh", "Teapot"}, {"material", {{"blend", "Glowing"}}}}, errors);
  // Two things are wrong but only the blend counts as a content error; the unknown mesh name goes
  // to the log, checked below.
  ASSERT_EQ(errors.Size(), 1u);
  EXPECT_NE(errors.Messages()[0].find("content/test.json"), std::string::npos);
  EXPECT_NE(errors.Messages()[0].find("material.blend"), std::string::npos);
  EXPECT_TRUE(log.Contains("no built-in mesh named 'Teapot'"));
}

TEST_F(RenderComponentsTest, AnAuthoredEnvironmentBecomesTheScenesLook) {
  RegisterRenderComponents(registry);
  ContentErrors errors;
  nlohmann::json look = nlohmann::json::parse(R"({"sky": {"top": "#102030"}, "fog": {"enabled": false},
                                                "ambientSky": [0.1, 0.2, 0.3]})");
  Authored("Environment", look, errors);
  EXPECT_TRUE(errors.Empty());
  // No frame is stepped before this, so attaching the component must be enough to change the
  // settings.
  EXPECT_EQ(render->Settings().sky.top, Color(0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1));
  EXPECT_FALSE(render->Settings().fog.enabled);
  EXPECT_EQ(render->Settings().ambientSky, Color(0.1f, 0.2f, 0.3f, 1));
}

}  // namespace
}  // namespace shardshot
