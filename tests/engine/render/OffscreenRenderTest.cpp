// The GL renderer drawing real pictures offscreen (Mesa's software GL here), read back and
// checked pixel by pixel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/render/Environment.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/GlBackend.h"
#include "engine/render/Light.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel3D.h"

namespace shardshot {
namespace {

std::shared_ptr<Window> OffscreenWindow() {
  static std::shared_ptr<Window> window = [] {
    Log::SetQuiet(true);
    WindowOptions o;
    o.offscreen = true;
    return Window::Open(o);
  }();
  return window;
}

using Rgb = glm::ivec3;

Rgb PixelAt(const Screenshot& s, int x, int y) {
  const uint8_t* p = s.At(x, y);
  return {p[0], p[1], p[2]};
}

bool Near(Rgb a, Color b, int tolerance) {
  Rgb c(glm::round(Vec3(b) * 255.0f));
  return std::abs(a.x - c.x) <= tolerance && std::abs(a.y - c.y) <= tolerance && std::abs(a.z - c.z) <= tolerance;
}

// Pixels within `tolerance` of `color`, and their mean position.
struct Found {
  int count = 0;
  Vec2 mean{0};
};
Found Find(const Screenshot& s, Color color, int tolerance, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
  if (x1 < 0) x1 = s.width;
  if (y1 < 0) y1 = s.height;
  Found f;
  for (int y = std::max(y0, 0); y < std::min(y1, s.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, s.width); ++x)
      if (Near(PixelAt(s, x, y), color, tolerance)) {
        ++f.count;
        f.mean += Vec2(x, y);
      }
  if (f.count) f.mean /= static_cast<float>(f.count);
  return f;
}

// A HUD panel: a plain rectangle, and text from the font atlas.
class PanelOverlay : public OverlaySource {
 public:
  void BuildOverlay(OverlayList& out, int w, int h) override {
    OverlayBatch& plain = out.batches.emplace_back();
    plain.image = image;
    Quad(plain, panelMin, panelMax, {0, 0}, {1, 1}, panelColor);
    if (!font || text.empty()) return;
    OverlayBatch& glyphs = out.batches.emplace_back();
    glyphs.image = font->Atlas();
    std::vector<FontAtlas::Quad> quads;
    font->Layout(text, TextAlign::Left, quads);
    for (const auto& q : quads) Quad(glyphs, textAt + q.min, textAt + q.max, q.uvMin, q.uvMax, textColor);
  }
  static void Quad(OverlayBatch& b, Vec2 a, Vec2 c, Vec2 uvA, Vec2 uvC, const Color& color) {
    OverlayVertex tl{a, uvA, color}, tr{{c.x, a.y}, {uvC.x, uvA.y}, color}, br{c, uvC, color},
        bl{{a.x, c.y}, {uvA.x, uvC.y}, color};
    for (const auto& v : {tl, tr, br, tl, br, bl}) b.vertices.push_back(v);
  }
  std::shared_ptr<OverlayImage> image;
  Vec2 panelMin{40, 40}, panelMax{680, 200};
  Color panelColor{0.1f, 0.15f, 0.4f, 1};
  std::shared_ptr<FontAtlas> font;
  std::string text;
  Vec2 textAt{60, 60};
  Color textColor{1, 1, 1, 1};
};

/// Plain surroundings: a flat sky of one colour and no fog, so colours can be compared.
void PlainSky(RenderModule& render, const Color& color) {
  RenderSettings& s = render.Settings();
  s.sky.top = s.sky.horizon = s.sky.bottom = color;
  s.sky.sunSize = 0;
  s.fog.enabled = false;
}

class OffscreenRenderTest : public testing::RenderFixture {
 protected:
  OffscreenRenderTest() : RenderFixture(MakeModule()) {}
  static std::unique_ptr<RenderModule> MakeModule() {
    auto window = OffscreenWindow();
    return window ? std::make_unique<RenderModule>(window, 4) : std::make_unique<RenderModule>();
  }
  void SetUp() override { ASSERT_TRUE(render->HasPicture()) << "no offscreen GL context"; }

  void PlainSky(const Color& color) { shardshot::PlainSky(*render, color); }

  Screenshot Draw(int frames = 1) {
    engine.RunFrames(frames);
    auto shot = render->CaptureLastFrame();
    EXPECT_TRUE(shot);
    return shot ? *shot : Screenshot{};
  }
};

TEST_F(OffscreenRenderTest, PlusXIsOnTheRightAndPlusYAbove) {
  PlainSky(Color(0, 0, 0, 1));
  SceneObject& cam = engine.CreateObject("Main Camera");
  cam.AddComponent<Camera>();  // identity: at the origin looking along +z
  const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
  MakeCube({2, 0, 8}, Material::Unlit(red));
  MakeCube({-2, 0, 8}, Material::Unlit(green));
  MakeCube({0, 2.5f, 8}, Material::Unlit(blue));
  Screenshot s = Draw();
  ASSERT_EQ(s.width, 720);
  ASSERT_EQ(s.height, 1280);
  Found r = Find(s, red, 8), g = Find(s, green, 8), b = Find(s, blue, 8);
  ASSERT_GT(r.count, 1000);
  ASSERT_GT(g.count, 1000);
  ASSERT_GT(b.count, 1000);
  EXPECT_GT(r.mean.x, 460);
  EXPECT_LT(g.mean.x, 260);
  EXPECT_LT(b.mean.y, 500);  // pictures run top down
  EXPECT_NEAR(r.mean.y, 640, 5);
}

TEST_F(OffscreenRenderTest, ALitVoxelSceneWithTextAndHudIsAFullPicture) {
  Camera& camera = MakeCamera(Vec3(0, 2, -6), Vec3(0, 1.2f, 4));
  SceneObject& sun = engine.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles(Vec3(50, 30, 0));
  sun.AddComponent<Light>();
  render->Settings().fog = {true, render->Settings().sky.horizon, 10, 60};
  MakeCube(Vec3(0, -0.5f, 20), Material::Lit(Color(0.4f, 0.75f, 0.35f, 1)), nullptr, 1).GetTransform().SetLocalScale(Vec3(30, 1, 50));
  // A figure of small cubes in a few bright colours.
  const Color palette[] = {{1, 0.3f, 0.3f, 1}, {0.3f, 0.6f, 1, 1}, {1, 0.8f, 0.2f, 1}, {1, 0.8f, 0.6f, 1}};
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 18; ++y)
      for (int z = 0; z < 4; ++z)
        MakeCube(Vec3(-0.4f + x * 0.1f, y * 0.1f, 2 + z * 0.1f), Material::Lit(palette[(y / 5 + x / 4) % 4]), nullptr, 0.1f);
  SceneObject& boom = engine.CreateObject("Boom");
  boom.GetTransform().SetPosition(Vec3(1.6f, 1, 3));
  boom.AddComponent<ParticleSystem>(ParticlePreset::Explosion);
  SceneObject& sign = engine.CreateObject("Sign");
  sign.GetTransform().SetPosition(Vec3(0, 3.1f, 4));
  TextLabel3D& label = sign.AddComponent<TextLabel3D>();
  label.text = "SHARDSHOT";
  label.color = Color(1, 0.1f, 0.9f, 1);  // a colour nothing else in the scene has
  label.characterSize = 0.8f;
  PanelOverlay hud;
  hud.font = FontAtlas::Default();
  hud.text = "LEVEL 3";
  render->AddOverlaySource(&hud);

  Screenshot s = Draw(3);
  std::set<uint32_t> colours;
  for (size_t i = 0; i < s.pixels.size(); i += 4)
    colours.insert(s.pixels[i] | s.pixels[i + 1] << 8 | s.pixels[i + 2] << 16);
  EXPECT_GT(colours.size(), 500u) << "a lit, fogged, multisampled scene has many shades";

  // The 3D label's text lands inside the label's rectangle on screen, and nowhere else.
  int x0 = 720, y0 = 1280, x1 = 0, y1 = 0;
  for (const Vec3& c : label.WorldCorners(camera.GetTransform().Position())) {
    Vec3 p = camera.WorldToScreenPoint(c);
    x0 = std::min(x0, int(p.x)), x1 = std::max(x1, int(p.x) + 1);
    y0 = std::min(y0, int(p.y)), y1 = std::max(y1, int(p.y) + 1);
  }
  ASSERT_GT(x1 - x0, 100);
  Found inside = Find(s, label.color, 40, x0, y0, x1, y1);
  Found all = Find(s, label.color, 40);
  EXPECT_GT(inside.count, (x1 - x0) * (y1 - y0) / 20) << "too little text ink in the label's rectangle";
  EXPECT_GT(inside.count, all.count * 9 / 10) << "text colour outside the label";

  // The HUD panel sits on top, with white text on it.
  EXPECT_TRUE(Near(PixelAt(s, 600, 180), hud.panelColor, 3));
  Found hudText = Find(s, Color(1), 10, 60, 60, 300, 130);
  EXPECT_GT(hudText.count, 300);
  // The sky shades from deep blue at the top of the picture to pale toward the horizon.
  Rgb high = PixelAt(s, 360, 230), low = PixelAt(s, 360, 560);
  EXPECT_GT(high.z - high.x, low.z - low.x);
  EXPECT_GT(low.x, high.x);
}

// Small meshes are lit on the processor and merged, larger ones are lit in the vertex shader
// and instanced: the same box must come out the same either way, lit brighter toward the sun.
TEST_F(OffscreenRenderTest, MergedAndInstancedMeshesAreLitAlike) {
  PlainSky(Color(0, 0, 0, 1));
  Camera& camera = MakeCamera(Vec3(4, 2.5f, -7), Vec3(0, 0, 0));  // sees the top, front and right sides
  SceneObject& sun = engine.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles(Vec3(40, -60, 0));  // from the upper right, toward -x
  sun.AddComponent<Light>();
  auto big = std::make_shared<Mesh>(*Primitives::Cube());
  big->positions.resize(100, Vec3(0));  // unused corners make it too big to merge
  big->normals.resize(100, Vec3(0, 1, 0));
  big->colors.resize(100, Color(1));
  const Material grey = Material::Lit(Color(0.8f, 0.8f, 0.8f, 1));
  MeshRenderer& merged = MakeCube(Vec3(0, 1.2f, 0), grey);
  MeshRenderer& instanced = MakeCube(Vec3(0, -1.2f, 0), grey);
  instanced.SetMesh(big);
  Screenshot s = Draw();
  auto shade = [&](MeshRenderer& r, const Vec3& face) {
    Vec3 p = camera.WorldToScreenPoint(r.GetTransform().Position() + face * 0.98f);
    return PixelAt(s, int(p.x), int(p.y));
  };
  for (const Vec3& face : {Vec3(0, 0.5f, 0), Vec3(0, 0, -0.5f), Vec3(0.5f, 0, 0)}) {
    SCOPED_TRACE(::testing::Message() << "face toward " << face.x << "," << face.y << "," << face.z);
    Rgb a = shade(merged, face), b = shade(instanced, face);
    EXPECT_GT(a.x, 30);
    EXPECT_LE(std::abs(a.x - b.x), 3) << a.x << " vs " << b.x;
  }
  // Sides toward the sun are brighter: the top and the right more than the front.
  EXPECT_GT(shade(instanced, Vec3(0, 0.5f, 0)).x, shade(instanced, Vec3(0, 0, -0.5f)).x + 10);
  EXPECT_GT(shade(instanced, Vec3(0.5f, 0, 0)).x, shade(instanced, Vec3(0, 0, -0.5f)).x + 10);
}

// Thousands of cubes are merged in parts on several threads; put back together, a wall of
// them tiling a rectangle must cover it exactly.
TEST_F(OffscreenRenderTest, AWallOfThousandsOfCubesCoversItsRectangleExactly) {
  PlainSky(Color(0, 0, 0, 1));
  Camera& camera = MakeCamera(Vec3(0, 0, -10), Vec3(0));
  const Color red(1, 0, 0, 1);
  const int columns = 60, rows = 80;
  const float size = 0.05f;
  for (int i = 0; i < columns * rows; ++i)
    MakeCube(Vec3((i % columns - columns / 2 + 0.5f) * size, (i / columns - rows / 2 + 0.5f) * size, 0),
             Material::Unlit(red), nullptr, size);
  Screenshot s = Draw();
  Vec3 lo = camera.WorldToScreenPoint(Vec3(-columns / 2 * size, rows / 2 * size, -size / 2));
  Vec3 hi = camera.WorldToScreenPoint(Vec3(columns / 2 * size, -rows / 2 * size, -size / 2));
  int inside = 0, holes = 0, outside = 0;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      bool isRed = Near(PixelAt(s, x, y), red, 10);
      if (x > lo.x + 2 && x < hi.x - 2 && y > lo.y + 2 && y < hi.y - 2) {
        ++inside;
        holes += !isRed;
      } else if (x < lo.x - 8 || x > hi.x + 8 || y < lo.y - 8 || y > hi.y + 8) {
        outside += isRed;
      }
    }
  EXPECT_GT(inside, 20000);
  EXPECT_EQ(holes, 0);
  EXPECT_EQ(outside, 0);
}

TEST_F(OffscreenRenderTest, FarThingsFadeIntoTheFog) {
  const Color fog(0.9f, 0.6f, 0.9f, 1);
  PlainSky(Color(0, 0, 0, 1));
  render->Settings().fog = {true, fog, 5, 40};
  MakeCamera(Vec3(0, 0, -10), Vec3(0));
  MakeCube(Vec3(-3, 0, 60), Material::Unlit(Color(0, 0, 1, 1)), nullptr, 8);  // beyond the fog's end
  MakeCube(Vec3(0.6f, 0, -7), Material::Unlit(Color(0, 0, 1, 1)), nullptr, 0.5f);   // before its start
  Screenshot s = Draw();
  EXPECT_GT(Find(s, fog, 4).count, 1000);
  EXPECT_GT(Find(s, Color(0, 0, 1, 1), 4).count, 1000);
}

TEST_F(OffscreenRenderTest, AnOutlineRimsTheObject) {
  const Color sky(0.5f, 0.8f, 1, 1), rim(1, 0, 1, 1);
  PlainSky(sky);
  MakeCamera(Vec3(0, 0, -6), Vec3(0));
  MeshRenderer& cube = MakeCube(Vec3(0), Material::Unlit(Color(1)));
  Screenshot before = Draw();
  EXPECT_EQ(Find(before, rim, 30).count, 0);
  Outline& outline = cube.Object().AddComponent<Outline>();
  outline.color = rim;
  outline.width = 5;
  Screenshot after = Draw();
  Found ring = Find(after, rim, 30);
  EXPECT_GT(ring.count, 1500);
  EXPECT_NEAR(ring.mean.x, 360, 4);  // all round the cube
  EXPECT_NEAR(ring.mean.y, 640, 4);
  EXPECT_TRUE(Near(PixelAt(after, 360, 640), Color(1), 3)) << "the rim stays outside the cube";
}

TEST_F(OffscreenRenderTest, ChangedImagesAndMeshesAreUploadedAgainWhenTheirVersionMoves) {
  PlainSky(Color(0, 0, 0, 1));
  MakeCamera(Vec3(0, 0, -6), Vec3(0));
  auto mesh = std::make_shared<Mesh>(Primitives::MakeBox(Vec3(2), Color(1, 0, 0, 1)));
  SceneObject& o = engine.CreateObject("Box");
  o.AddComponent<MeshRenderer>(mesh, Material::Unlit(Color(1)));
  PanelOverlay hud;
  hud.image = std::make_shared<OverlayImage>();
  hud.image->width = hud.image->height = 1;
  hud.image->pixels = {0, 255, 0, 255};
  hud.panelColor = Color(1);
  render->AddOverlaySource(&hud);

  Screenshot first = Draw();
  EXPECT_TRUE(Near(PixelAt(first, 360, 640), Color(1, 0, 0, 1), 3));
  EXPECT_TRUE(Near(PixelAt(first, 300, 100), Color(0, 1, 0, 1), 3));

  std::fill(mesh->colors.begin(), mesh->colors.end(), Color(0, 0, 1, 1));
  hud.image->pixels = {255, 255, 0, 255};
  Screenshot unchanged = Draw();  // versions not bumped: the copies on the GPU stay
  EXPECT_TRUE(Near(PixelAt(unchanged, 360, 640), Color(1, 0, 0, 1), 3));
  EXPECT_TRUE(Near(PixelAt(unchanged, 300, 100), Color(0, 1, 0, 1), 3));

  ++mesh->version;
  ++hud.image->version;
  Screenshot changed = Draw();
  EXPECT_TRUE(Near(PixelAt(changed, 360, 640), Color(0, 0, 1, 1), 3));
  EXPECT_TRUE(Near(PixelAt(changed, 300, 100), Color(1, 1, 0, 1), 3));
}

// A HUD image drawn smaller than it is reads its smaller levels: a checker of one-pixel red and
// blue squares, an odd size so the levels do not halve evenly, comes out as their even mix.
TEST_F(OffscreenRenderTest, AnImageDrawnSmallShowsTheAverageOfItsPixels) {
  PlainSky(Color(0, 0, 0, 1));
  PanelOverlay hud;
  hud.image = std::make_shared<OverlayImage>();
  hud.image->width = 63;
  hud.image->height = 45;
  for (int y = 0; y < 45; ++y)
    for (int x = 0; x < 63; ++x) {
      bool red = (x + y) % 2 == 0;
      hud.image->pixels.insert(hud.image->pixels.end(), {uint8_t(red ? 255 : 0), 0, uint8_t(red ? 0 : 255), 255});
    }
  hud.panelColor = Color(1);
  hud.panelMin = {100, 100};
  hud.panelMax = {108, 106};  // an eighth of the image's size
  render->AddOverlaySource(&hud);
  Screenshot s = Draw();
  Rgb mixed = PixelAt(s, 104, 103);
  EXPECT_NEAR(mixed.x, 128, 12);
  EXPECT_NEAR(mixed.z, 128, 12);
  EXPECT_EQ(mixed.y, 0);
}

TEST_F(OffscreenRenderTest, ScreenshotsRoundTripThroughPng) {
  LogCapture log;
  // A name of this process's own: other build folders may run the same test at the same time.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("shardshot_render_test_" + std::to_string(getpid()) + ".png")).string();
  EXPECT_FALSE(render->SaveScreenshot(path)) << "nothing drawn yet";
  EXPECT_TRUE(log.Contains("nothing was drawn yet"));
  MakeCamera();
  MakeCube(Vec3(0), Material::Lit(Color(1, 0.5f, 0, 1)));
  Screenshot s = Draw();
  ASSERT_TRUE(render->SaveScreenshot(path));
  auto loaded = Screenshot::LoadPng(path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->width, s.width);
  EXPECT_EQ(loaded->height, s.height);
  EXPECT_EQ(loaded->pixels, s.pixels);
  std::filesystem::remove(path);
  EXPECT_FALSE(Screenshot::LoadPng(path));
  EXPECT_TRUE(log.Contains(path + ": cannot read the PNG"));
}

TEST(EdgeSmoothingTest, ProcessorSideGlsDrawOneSampleWithTheEdgePassAndGpusMultisample) {
  const struct {
    const char* renderer;
    EdgeSmoothing smoothing;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", {0, true}},
      {"softpipe", {0, true}},
      {"Google SwiftShader", {0, true}},
      {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", {0, true}},
      {"Mali-G78", {4, false}},
      {"Adreno (TM) 650", {4, false}},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", {4, false}},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", {4, false}},  // LLVM in the name, yet a GPU
      {"", {4, false}},
  };
  for (const auto& c : cases) {
    EdgeSmoothing got = GlBackend::SmoothingFor(c.renderer);
    EXPECT_EQ(got, c.smoothing) << c.renderer << ": " << got.samples << " samples, edge pass " << got.edgePass;
  }
}

// The GL backend made with a given multisampling request: the renderer's choice (the edge pass
// on this machine's llvmpipe), 4x, or none at all.
class SmoothingTest : public testing::RenderFixture, public ::testing::WithParamInterface<int> {
 protected:
  SmoothingTest() : RenderFixture(MakeModule(GetParam())) {}
  static std::unique_ptr<RenderModule> MakeModule(int samples) {
    auto window = OffscreenWindow();
    auto made = window ? GlBackend::Create(window, samples) : nullptr;
    created = made.get();
    return std::make_unique<RenderModule>(std::move(made));
  }
  void SetUp() override { ASSERT_TRUE(created) << "no offscreen GL context"; }

  /// A scene meeting every kind of draw the game makes: opaque, see-through and additive meshes
  /// small (merged) and large (instanced), with and without vertex colours, particles, outlines,
  /// a 3D label and a HUD with a plain panel, text and an image.
  void EveryKindOfDraw(PanelOverlay& hud) {
    MakeCamera(Vec3(0, 1, -8), Vec3(0));
    SceneObject& sun = engine.CreateObject("Sun");
    sun.GetTransform().SetEulerAngles(Vec3(50, 30, 0));
    sun.AddComponent<Light>();
    int i = 0;
    for (BlendMode blend : {BlendMode::Opaque, BlendMode::Transparent, BlendMode::Additive})
      for (const auto& mesh : {Primitives::Cube(), Primitives::Sphere()})
        for (bool colors : {true, false}) {
          Material m = i % 2 ? Material::Lit(Color(0.8f, 0.4f, 0.2f, 0.6f)) : Material::Unlit(Color(0.2f, 0.5f, 0.9f, 0.6f));
          m.blend = blend;
          m.vertexColors = colors;
          MeshRenderer& r = MakeCube(Vec3((i % 4) * 1.2f - 1.8f, (i / 4) * 1.2f - 1.5f, 0), m);
          r.SetMesh(mesh);
          if (blend == BlendMode::Opaque) r.Object().AddComponent<Outline>().width = 3;
          ++i;
        }
    engine.CreateObject("Smoke").AddComponent<ParticleSystem>(ParticlePreset::Smoke);
    engine.CreateObject("Boom").AddComponent<ParticleSystem>(ParticlePreset::Explosion);
    SceneObject& sign = engine.CreateObject("Sign");
    sign.GetTransform().SetPosition(Vec3(0, -2.5f, 0));
    sign.AddComponent<TextLabel3D>().text = "WARM";
    hud.font = FontAtlas::Default();
    hud.text = "LEVEL 9";
    hud.image = std::make_shared<OverlayImage>();
    hud.image->width = 48;
    hud.image->height = 20;
    hud.image->pixels.assign(48 * 20 * 4, 255);
    render->AddOverlaySource(&hud);
  }

  static inline GlBackend* created = nullptr;
};

// Whatever the game draws, the warm-up has drawn with the same program and state before the
// second frame, so a level's first smoke, label or see-through batch waits for no driver
// compile in play.
TEST_P(SmoothingTest, TheWarmUpDrawsWithEveryProgramAndStateTheFramesUse) {
  LogCapture log;
  PanelOverlay hud;
  EveryKindOfDraw(hud);
  engine.Step();  // the first frame: before the warm-up
  const std::set<std::string> drawn = created->VariantsMet();
  EXPECT_TRUE(drawn.count("merged additive texture0") && drawn.count("mesh transparent colours texture0") &&
              drawn.count("outline opaque texture0"))
      << "the scene draws small and large meshes in every blending";

  auto other = GlBackend::Create(OffscreenWindow(), GetParam());
  ASSERT_TRUE(other);
  other->WarmUp();
  const std::set<std::string> warmed = other->VariantsMet();
  for (const std::string& v : drawn) EXPECT_TRUE(warmed.count(v)) << "the warm-up never draws with " << v;
  other.reset();

  engine.RunFrames(3);  // the warm-up comes before the second frame
  EXPECT_TRUE(log.Contains("the warm-up drew with"));
  EXPECT_EQ(created->VariantsMet(), warmed);
  EXPECT_EQ(created->VariantsAfterWarmUp(), 0u);
  EXPECT_FALSE(log.Contains("after the warm-up"));
}

// One sample leaves stair-stepped edges; 4x multisampling or the edge pass puts shades between
// a shape and what is behind it, while flat areas keep their exact colour and the HUD, drawn
// after the edge pass, stays sharp.
TEST_P(SmoothingTest, EdgesAreSoftenedAndFlatAreasAndTheHudKeptExact) {
  PlainSky(*render, Color(0, 0, 0, 1));
  const Color red(1, 0, 0, 1), panel(0.1f, 0.15f, 0.4f, 1);
  MakeCamera(Vec3(0, 0, -6), Vec3(0));
  MeshRenderer& cube = MakeCube(Vec3(0), Material::Unlit(red), nullptr, 2.5f);
  cube.GetTransform().SetEulerAngles(Vec3(0, 0, 17));  // every side a shallow slope of steps
  PanelOverlay hud;
  hud.panelMin = {40, 40};
  hud.panelMax = {680, 200};
  hud.panelColor = panel;
  render->AddOverlaySource(&hud);
  engine.RunFrames(2);
  auto shot = render->CaptureLastFrame();
  ASSERT_TRUE(shot);
  const Screenshot& s = *shot;
  int between = 0;
  for (int y = 300; y < 1000; ++y)
    for (int x = 0; x < 720; ++x) {
      Rgb p = PixelAt(s, x, y);
      between += p.x > 25 && p.x < 230;
    }
  const EdgeSmoothing smoothing = created->Smoothing();
  if (smoothing.samples > 0 || smoothing.edgePass)
    EXPECT_GT(between, 300) << "the cube's edges are left stair-stepped";
  else
    EXPECT_EQ(between, 0) << "one sample without the edge pass has no shades between";
  EXPECT_TRUE(Near(PixelAt(s, 360, 640), red, 0));
  EXPECT_TRUE(Near(PixelAt(s, 40, 640), Color(0, 0, 0, 1), 0));
  for (Vec2 inside : {Vec2(40, 40), Vec2(679, 199), Vec2(360, 40)}) EXPECT_TRUE(Near(PixelAt(s, int(inside.x), int(inside.y)), panel, 1));
  for (Vec2 outside : {Vec2(39, 120), Vec2(680, 120), Vec2(360, 200)})
    EXPECT_TRUE(Near(PixelAt(s, int(outside.x), int(outside.y)), Color(0, 0, 0, 1), 0)) << outside.x << "," << outside.y;
}

INSTANTIATE_TEST_SUITE_P(Samples, SmoothingTest, ::testing::Values(GlBackend::kChooseSamples, 4, 0),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return i.param < 0 ? std::string("Chosen") : std::to_string(i.param) + "x";
                         });

TEST(HeadlessRenderTest, WithoutAPictureScreenshotsFailWithAReason) {
  Log::SetQuiet(true);
  LogCapture log;
  Engine engine;
  auto module = std::make_unique<RenderModule>();
  RenderModule& render = *module;
  engine.AddModule(std::move(module));
  engine.SetRendering(true);
  engine.RunFrames(2);
  EXPECT_FALSE(render.HasPicture());
  EXPECT_FALSE(render.SaveScreenshot("/tmp/never.png"));
  EXPECT_TRUE(log.Contains("no picture headless"));
}

}  // namespace
}  // namespace shardshot
