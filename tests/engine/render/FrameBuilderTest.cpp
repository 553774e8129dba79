/*
 * Builds small scenes and checks the frame description they turn into, looking at its data and not
 * at pixels. A test fills the scene through the fixture's helpers, calls Frame, and then reads the
 * opaque, transparent, outline, text and overlay lists. Instances with the same mesh and the same
 * drawing state share a batch, while colour and pose travel with the instance. The later tests
 * cover light, environment settings and the order of overlay sources.
 */
#include "engine/render/FrameBuilder.h"

#include <gtest/gtest.h>

#include <vector>

#include "RenderFixture.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel3D.h"

namespace shardshot {
namespace {

class FrameBuilderTest : public testing::RenderFixture {};

TEST_F(FrameBuilderTest, ThousandsOfCubesInManyColoursShareOneBatch) {
  Camera& camera = MakeCamera(Vec3(0, 95, 25));
  camera.farClip = 200;
  // The view runs along -y, so an up vector along y would be parallel to it and leave the roll
  // undefined. That is why z is given as up.
  camera.GetTransform().LookAt(Vec3(0, 0, 25), Vec3(0, 0, 1));  // straight down on the field
  for (int i = 0; i < 5000; ++i) {
    Color c(i % 7 / 7.0f, i % 11 / 11.0f, i % 13 / 13.0f, 1);
    // A grid of 50 columns and 100 rows: the integer division i / 50 gives the row before it is
    // halved. The last cube, i = 4999, sits at x = 24 and z = 49.5, so the field is centred near
    // the z of 25 the camera looks at.
    MakeCube(Vec3(i % 50 - 25, 0, i / 50 * 0.5f), Material::Lit(c), nullptr, 0.3f);
  }
  const RenderFrame& f = Frame();
  ASSERT_EQ(f.opaque.size(), 1u);
  EXPECT_EQ(f.opaque[0].mesh, Primitives::Cube());
  EXPECT_EQ(f.opaque[0].instances.size(), 5000u);
  EXPECT_TRUE(f.transparent.empty());
}

TEST_F(FrameBuilderTest, BatchesSplitByMeshBlendAndVertexColours) {
  MakeCamera();
  Material plain = Material::Lit(Color(1, 0, 0, 1));
  Material flat = plain;
  // Only this flag differs from the plain material, and it is enough to need a batch of its own.
  flat.vertexColors = false;
  MakeCube(Vec3(0), plain);
  MakeCube(Vec3(1, 0, 0), plain);
  MakeCube(Vec3(2, 0, 0), flat);
  SceneObject& ball = engine.CreateObject("Ball");
  ball.AddComponent<MeshRenderer>(Primitives::Sphere(), plain);
  const RenderFrame& f = Frame();
  // Two plain cubes, one flat cube and one sphere: three batches holding four instances.
  ASSERT_EQ(f.opaque.size(), 3u);
  size_t total = 0;
  for (const MeshBatch& b : f.opaque) total += b.instances.size();
  EXPECT_EQ(total, 4u);
}

TEST_F(FrameBuilderTest, InstancesCarryPoseColourGlowAndLighting) {
  MakeCamera();
  Material m = Material::Unlit(Color(0.2f, 0.4f, 0.6f, 1));
  // The alpha of 1 given here does not reach the instance, whose fourth emissive component holds
  // the lighting switch instead.
  m.emissive = Color(0.5f, 0, 0, 1);
  MeshRenderer& r = MakeCube(Vec3(1, 2, 3), m);
  // The reference points into the frame, so it relies on Frame handing out one that outlives this
  // statement.
  const InstanceData& d = Frame().opaque.at(0).instances.at(0);
  EXPECT_EQ(d.model, r.GetTransform().LocalToWorld());
  EXPECT_EQ(d.color, m.color);
  EXPECT_EQ(d.emissive, Vec4(0.5f, 0, 0, 0));  // w 0: unlit
}

TEST_F(FrameBuilderTest, HiddenAndOutOfViewRenderersAreLeftOut) {
  MakeCamera(Vec3(0, 0, -10), Vec3(0));
  Material m = Material::Lit(Color(1));
  MakeCube(Vec3(0), m);                                    // in view
  MakeCube(Vec3(0, 0, -30), m);                            // behind the camera
  MakeCube(Vec3(200, 0, 0), m);                            // far to the side
  MakeCube(Vec3(0, 0, 1), m).SetEnabled(false);            // switched off
  MakeCube(Vec3(0, 1, 0), m).Object().SetActive(false);    // inactive object
  // A renderer with neither its own mesh nor a holder beside it has nothing to draw and must be
  // passed over.
  SceneObject& empty = engine.CreateObject("NoMesh");
  empty.AddComponent<MeshRenderer>();
  EXPECT_EQ(Frame().InstanceCount(), 1u);
}

TEST_F(FrameBuilderTest, ABigMeshReachingIntoViewIsKept) {
  MakeCamera(Vec3(0, 0, -10), Vec3(0));
  // Its centre lies outside the view but its bounds reach into it.
  MakeCube(Vec3(0, 0, -15), Material::Lit(Color(1)), nullptr, 20);
  EXPECT_EQ(Frame().InstanceCount(), 1u);
}

TEST_F(FrameBuilderTest, TransparentThingsAreDrawnFarToNear) {
  MakeCamera(Vec3(0, 0, -10), Vec3(0));
  Material glass = Material::Lit(Color(1, 1, 1, 0.5f));
  glass.blend = BlendMode::Transparent;
  // Made in mixed order so that only sorting can give the expected result. From the camera at z =
  // -10 the distances are 12, 7, 18 and 10.
  for (float z : {2.0f, -3.0f, 8.0f, 0.0f}) MakeCube(Vec3(0, 0, z), glass);
  const RenderFrame& f = Frame();
  ASSERT_EQ(f.transparent.size(), 1u);  // neighbours with the same mesh share a draw
  std::vector<float> order;
  // Column 3 of the model matrix is the translation, so its z is the depth the cube was placed at.
  for (const InstanceData& d : f.transparent[0].instances) order.push_back(d.model[3].z);
  EXPECT_EQ(order, (std::vector<float>{8, 2, 0, -3}));
  EXPECT_TRUE(f.opaque.empty());
}

TEST_F(FrameBuilderTest, ARendererWithoutItsOwnMeshDrawsItsHolders) {
  MakeCamera();
  SceneObject& o = engine.CreateObject("Baked");
  auto baked = std::make_shared<Mesh>(Primitives::MakeBox(Vec3(1, 2, 1)));
  o.AddComponent<MeshHolder>().SetMesh(baked);
  // Added without a mesh, so the renderer has to take the one from the MeshHolder on the same
  // object.
  MeshRenderer& r = o.AddComponent<MeshRenderer>();
  EXPECT_EQ(r.CurrentMesh(), baked.get());
  const RenderFrame& f = Frame();
  ASSERT_EQ(f.opaque.size(), 1u);
  EXPECT_EQ(f.opaque[0].mesh, baked);
}

TEST_F(FrameBuilderTest, OutlinesCoverTheOpaqueRenderersBelowTheirObject) {
  MakeCamera();
  SceneObject& figure = engine.CreateObject("Figure");
  Outline& outline = figure.AddComponent<Outline>();
  outline.color = Color(0, 0, 1, 1);
  outline.width = 4;
  MakeCube(Vec3(0), Material::Lit(Color(1)), &figure.GetTransform());
  MakeCube(Vec3(0, 1, 0), Material::Lit(Color(1)), &figure.GetTransform());
  Material shadow = Material::Unlit(Color(0, 0, 0, 0.3f));
  // Being transparent keeps this child out of the outline, which leaves two of the three cubes
  // below the figure.
  shadow.blend = BlendMode::Transparent;
  MakeCube(Vec3(0, -1, 0), shadow, &figure.GetTransform());
  MakeCube(Vec3(3, 0, 0), Material::Lit(Color(1)));  // not below the outline
  const RenderFrame& f = Frame();
  ASSERT_EQ(f.outlines.size(), 1u);
  ASSERT_EQ(f.outlines[0].instances.size(), 2u);
  EXPECT_EQ(f.outlines[0].instances[0].color, Color(0, 0, 1, 1));
  // Outline instances reuse the ordinary instance layout: the colour field holds the outline's
  // colour and emissive.x its width.
  EXPECT_EQ(f.outlines[0].instances[0].emissive.x, 4);
}

TEST_F(FrameBuilderTest, ParticlesJoinTheCubeBatches) {
  MakeCamera();
  MakeCube(Vec3(0), Material::Lit(Color(1)));
  SceneObject& sparks = engine.CreateObject("Sparks");
  ParticleSystem& ps = sparks.AddComponent<ParticleSystem>(ParticlePreset::Confetti);
  // The burst counts are set before the frame is built so that the totals below are exact.
  ps.burst.count = 30;
  SceneObject& flash = engine.CreateObject("Flash");
  flash.AddComponent<ParticleSystem>(ParticlePreset::MuzzleFlash).burst.count = 5;
  const RenderFrame& f = Frame();
  ASSERT_EQ(f.opaque.size(), 1u);
  // 1 + 30 instances in a single batch show that opaque particles use the same cube mesh and state
  // as ordinary renderers.
  EXPECT_EQ(f.opaque[0].instances.size(), 31u);  // the cube and the opaque confetti
  size_t additive = 0;
  for (const MeshBatch& b : f.transparent) {
    EXPECT_EQ(b.blend, BlendMode::Additive);
    additive += b.instances.size();
  }
  EXPECT_EQ(additive, 5u);
}

TEST_F(FrameBuilderTest, TheLightAndTheEnvironmentReachTheFrame) {
  MakeCamera();
  SceneObject& sun = engine.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles(Vec3(90, 0, 0));  // straight down
  Light& light = sun.AddComponent<Light>();
  light.color = Color(1, 0.5f, 0.25f, 1);
  light.intensity = 2;
  SceneObject& env = engine.CreateObject("Environment");
  // The object is switched off while the component is added, so the settings can be filled in
  // before they are applied.
  env.SetActive(false);
  Environment& e = env.AddComponent<Environment>();
  e.settings.sky.top = Color(0, 0, 1, 1);
  e.settings.fog.end = 77;
  env.SetActive(true);  // becoming active applies it
  const RenderFrame& f = Frame();
  EXPECT_NEAR(f.lightDirection.y, -1, 1e-5);
  // The colour is multiplied by the intensity, (1, 0.5, 0.25) times 2, while alpha stays at 1.
  EXPECT_EQ(f.lightColor, Color(2, 1, 0.5f, 1));
  EXPECT_EQ(f.settings.sky.top, Color(0, 0, 1, 1));
  EXPECT_EQ(render->Settings().fog.end, 77);
}

TEST_F(FrameBuilderTest, WithoutACameraOnlyTheOverlayIsDrawn) {
  MakeCube(Vec3(0), Material::Lit(Color(1)));
  const RenderFrame& f = Frame();
  EXPECT_FALSE(f.hasCamera);
  // The cube is in the scene, yet without a camera it must not become an instance.
  EXPECT_EQ(f.InstanceCount(), 0u);
}

TEST_F(FrameBuilderTest, TextLabelsBecomeQuadsInTheirPlane) {
  MakeCamera();
  SceneObject& o = engine.CreateObject("Label");
  o.GetTransform().SetPosition(Vec3(0, 2, 0));
  TextLabel3D& label = o.AddComponent<TextLabel3D>();
  label.text = "AB C";
  const RenderFrame& f = Frame();
  ASSERT_EQ(f.texts.size(), 1u);
  // A glyph is two triangles of three vertices each, so three glyphs give 18.
  EXPECT_EQ(f.texts[0].vertices.size(), 3u * 6);  // three inked glyphs, the space has none
  for (const WorldVertex& v : f.texts[0].vertices) EXPECT_FLOAT_EQ(v.position.z, 0);
  // Corner 0 is the upper left, corner 1 lies to its right and corner 3 below it. The distance
  // from 0 to 3 is the character size.
  auto corners = label.WorldCorners(Vec3(0, 0, -10));
  EXPECT_LT(corners[0].x, corners[1].x);  // reads left to right seen from the camera
  EXPECT_GT(corners[0].y, corners[3].y);
  EXPECT_NEAR((corners[0].y - corners[3].y), label.characterSize, 1e-4);
}

// An overlay source that records what it was asked for.
class Recorder : public OverlaySource {
 public:
  // The log is held by reference and shared between recorders, so that it shows their order. It
  // must outlive them.
  Recorder(std::vector<int>& log, int id) : _log(log), _id(id) {}
  void BuildOverlay(OverlayList& out, int w, int h) override {
    _log.push_back(_id);
    size = {w, h};
    // One empty batch for each call, so the number of batches in the frame equals the number of
    // sources asked.
    out.batches.emplace_back();
  }
  Vec2 size{0};

 private:
  std::vector<int>& _log;
  int _id;
};

TEST_F(FrameBuilderTest, OverlaySourcesDrawInOrderUntilRemoved) {
  std::vector<int> log;
  Recorder a(log, 1), b(log, 2), c(log, 3);
  // The lower order value draws first, and equal values keep the order in which they were added: b
  // at 0, then a and c at 5, which gives 2, 1, 3.
  render->AddOverlaySource(&a, 5);
  render->AddOverlaySource(&b, 0);
  render->AddOverlaySource(&c, 5);
  render->AddOverlaySource(&c, 5);  // adding again does not draw it twice
  EXPECT_EQ(Frame().overlay.batches.size(), 3u);
  EXPECT_EQ(log, (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(a.size, Vec2(720, 1280));
  render->RemoveOverlaySource(&a);
  // Recorders only append, so the log is emptied to leave just the calls of the next frame.
  log.clear();
  Frame();
  EXPECT_EQ(log, (std::vector<int>{2, 3}));
}

}  // namespace
}  // namespace shardshot
