/*
 * Builds a demonstration scene from code alone, its figures and props made of separate cube
 * objects. Build sets up sky, light and camera, then calls the prop builders; the voxel ones hand
 * VoxelBox a size and a colour function, and it adds the cubes. Positions are local to the parent,
 * so moving a part's object carries its cubes along. The HUD is a scene root of its own, not a
 * child of the object Build returns.
 */
#include "app/Showroom.h"

#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/TextLabel3D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace shardshot {
namespace {

// A stable pseudo-random value in [0, 1) for a voxel, so colours vary but every run matches.
float Hash(int x, int y, int z, int salt) {
  // The casts come before the products so that negative tile coordinates wrap around as unsigned
  // numbers; signed products this large would overflow, which is undefined.
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
               static_cast<uint32_t>(z) * 83492791u ^ static_cast<uint32_t>(salt) * 2654435761u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // A float holds 24 bits exactly, so the largest result, 0xffffff / 0x1000000, stays below 1
  // instead of rounding up to it.
  return (h & 0xffffff) / static_cast<float>(0x1000000);
}

Color Shade(const Color& c, float amount) { return Color(Vec3(c) * amount, c.w); }

// Position and angles are relative to `parent`. Scale is left alone, because children would
// inherit it; only objects without children, such as cubes and shadows, get one.
SceneObject& MakeObject(Engine& engine, const std::string& name, Transform* parent, const Vec3& position,
                        const Vec3& euler = Vec3(0)) {
  SceneObject& o = engine.CreateObject(name, parent);
  o.GetTransform().SetLocalPosition(position);
  o.GetTransform().SetLocalEulerAngles(euler);
  return o;
}

void AddCube(Engine& engine, Transform& parent, const Vec3& position, const Vec3& size, const Color& color,
             const std::string& name = "Voxel") {
  SceneObject& o = MakeObject(engine, name, &parent, position);
  o.GetTransform().SetLocalScale(size);
  o.AddComponent<MeshRenderer>(Primitives::Cube(), Material::Lit(color));
}

// A soft dark disc on the ground under something standing there, so it reads as grounded.
void BlobShadow(Engine& engine, Transform& parent, const Vec3& size) {
  // The disc is a flattened sphere lifted 0.012 above the parent's origin, so it does not coincide
  // with the ground's surface at 0. Only the x and z of `size` are used.
  SceneObject& o = MakeObject(engine, "Shadow", &parent, Vec3(0, 0.012f, 0));
  o.GetTransform().SetLocalScale(Vec3(size.x, 0.01f, size.z));
  Material m = Material::Unlit(Color(0.05f, 0.08f, 0.1f, 0.28f));
  m.blend = BlendMode::Transparent;
  o.AddComponent<MeshRenderer>(Primitives::Sphere(), m);
}

using VoxelColor = std::function<Color(int x, int y, int z)>;  // null colour alpha: no voxel

// A box of w x h x d voxels whose bottom centre sits at `origin` in the part's space; only the
// shell is built, since the inside is never seen until it is shot.
void VoxelBox(Engine& engine, Transform& part, const Vec3& origin, int w, int h, int d, float voxel,
              const VoxelColor& color) {
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      for (int z = 0; z < d; ++z) {
        // For the 8 x 7 x 4 torso this drops the 6 x 5 x 2 voxels inside and leaves 164 of 224.
        bool shell = x == 0 || y == 0 || z == 0 || x == w - 1 || y == h - 1 || z == d - 1;
        if (!shell) continue;
        Color c = color(x, y, z);
        if (c.w <= 0) continue;
        // The half voxel puts p at a voxel's centre: with w = 8 and voxel = 0.1, x runs from -0.35
        // to 0.35, while y starts at 0.05 so that the bottom face lies on the origin.
        Vec3 p = origin + Vec3((x + 0.5f - w * 0.5f) * voxel, (y + 0.5f) * voxel, (z + 0.5f - d * 0.5f) * voxel);
        AddCube(engine, part, p, Vec3(voxel), c);
      }
}

// Build fills this by position: shirt, pants, skin, hair. Reordering the fields would swap colours
// without a compile error; shoes and glow keep their defaults when left out.
struct FigureLook {
  Color shirt, pants, skin, hair;
  Color shoes{0.16f, 0.15f, 0.2f, 1};
  float glow = 0;
};

enum class Pose { Stand, Wave, Aim };

// A voxel humanoid about 1.9 units tall, facing its forward (+z). Each body part is its own
// object pivoting at its joint, as the game's enemies are grouped.
SceneObject& VoxelFigure(Engine& engine, Transform& parent, const std::string& name, const Vec3& position, float yaw,
                         const FigureLook& look, Pose pose, int salt) {
  // Heights are counted in voxels: legs fill 0 to 8, the torso 8 to 15 and the head 15 to 21, so a
  // taller part means moving every pivot above it. The shadow's size is fixed and does not follow
  // v.
  const float v = 0.1f;
  SceneObject& root = MakeObject(engine, name, &parent, position, Vec3(0, yaw, 0));
  Transform& t = root.GetTransform();
  BlobShadow(engine, t, Vec3(1.2f, 0, 0.75f));
  // Brightness ranges from 0.9 to just under 1.04. Part numbers stay below 16, so figures never
  // share a salt: figure 1 uses 16 to 24, figure 2 uses 32 to 40.
  auto jitter = [salt](const Color& c, int x, int y, int z, int part) {
    return Shade(c, 0.9f + 0.14f * Hash(x, y, z, salt * 16 + part));
  };

  for (int side = -1; side <= 1; side += 2) {
    // The pivot is the hip, and the box hangs 8 voxels below it to reach the ground.
    SceneObject& leg = MakeObject(engine, side < 0 ? "LegLeft" : "LegRight", &t, Vec3(side * 2 * v, 8 * v, 0));
    VoxelBox(engine, leg.GetTransform(), Vec3(0, -8 * v, 0), 3, 8, 3, v, [&](int x, int y, int z) {
      return jitter(y < 2 ? look.shoes : look.pants, x, y, z, 1 + side);
    });
  }

  SceneObject& torso = MakeObject(engine, "Torso", &t, Vec3(0, 8 * v, 0));
  VoxelBox(engine, torso.GetTransform(), Vec3(0), 8, 7, 4, v, [&](int x, int y, int z) {
    if (y == 0) return jitter(Shade(look.pants, 0.7f), x, y, z, 3);            // belt
    if (z == 3 && y >= 3 && y <= 4 && x >= 3 && x <= 4) return Color(1, 1, 1, 1);  // chest badge
    return jitter(look.shirt, x, y, z, 4);
  });

  SceneObject& head = MakeObject(engine, "Head", &t, Vec3(0, 15 * v, 0));
  VoxelBox(engine, head.GetTransform(), Vec3(0), 6, 6, 6, v, [&](int x, int y, int z) {
    bool front = z == 5;
    if (front && y == 3 && (x == 1 || x == 4)) return Color(0.1f, 0.1f, 0.15f, 1);  // eyes
    if (front && y == 1 && x >= 2 && x <= 3) return Shade(look.skin, 0.75f);        // mouth
    if (y == 5 || (z == 0 && y >= 2) || ((x == 0 || x == 5) && y >= 4)) return jitter(look.hair, x, y, z, 5);
    return jitter(look.skin, x, y, z, 6);
  });

  for (int side = -1; side <= 1; side += 2) {
    Vec3 arm(0);
    // At zero angles the arm hangs straight down from the shoulder pivot. A turn of 150 about z
    // swings it outward and up, to 30 degrees short of vertical.
    if (pose == Pose::Wave && side > 0) arm = Vec3(0, 0, 150);
    if (pose == Pose::Aim) arm = Vec3(-80, side * -12, 0);
    SceneObject& shoulder =
        MakeObject(engine, side < 0 ? "ArmLeft" : "ArmRight", &t, Vec3(side * 5 * v, 14.5f * v, 0), arm);
    VoxelBox(engine, shoulder.GetTransform(), Vec3(0, -7 * v, 0), 2, 7, 2, v, [&](int x, int y, int z) {
      return jitter(y < 2 ? look.skin : look.shirt, x, y, z, 7 + side);
    });
    if (pose == Pose::Aim && side > 0) {
      // A chunky pistol in the right hand, with its muzzle flash.
      SceneObject& gun = MakeObject(engine, "Gun", &shoulder.GetTransform(), Vec3(0, -7.5f * v, 0.12f));
      AddCube(engine, gun.GetTransform(), Vec3(0, 0, 0.1f), Vec3(0.12f, 0.14f, 0.42f), Color(0.2f, 0.2f, 0.24f, 1));
      AddCube(engine, gun.GetTransform(), Vec3(0, -0.12f, 0.0f), Vec3(0.1f, 0.16f, 0.1f), Color(0.35f, 0.22f, 0.12f, 1));
      SceneObject& muzzle = MakeObject(engine, "Muzzle", &gun.GetTransform(), Vec3(0, 0.02f, 0.34f));
      auto& flash = muzzle.AddComponent<ParticleSystem>(ParticlePreset::MuzzleFlash);
      flash.repeatInterval = 0.35f;
    }
  }

  // This has to follow the last part, since it finds the renderers by walking the figure's
  // children. A voxel emits its own colour scaled: with glow 0.25, a channel of 0.8 gives 0.2.
  if (look.glow > 0)
    for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>()) {
      Material& m = r->GetMaterial();
      m.emissive = Color(Vec3(m.color) * look.glow, 1);
    }
  return root;
}

void Ground(Engine& engine, Transform& parent) {
  SceneObject& ground = MakeObject(engine, "Ground", &parent, Vec3(0));
  ground.SetLayer(9);
  const Color grass(0.45f, 0.78f, 0.36f, 1), grassDark(0.36f, 0.68f, 0.30f, 1), path(0.90f, 0.76f, 0.50f, 1);
  for (int x = -9; x <= 9; ++x)
    for (int z = -8; z <= 42; ++z) {
      bool onPath = std::abs(x) <= 1;
      // For a negative odd sum the remainder is -1, so the test against 0 keeps the checkerboard
      // regular on both sides of the origin; a test against 1 would not.
      Color c = onPath ? path : ((x + z) % 2 == 0 ? grass : grassDark);
      c = Shade(c, 0.94f + 0.1f * Hash(x, 0, z, 99));
      // The path sits a little lower, like a worn track.
      float top = onPath ? -0.03f : 0.0f;
      // The centre lies half the 0.2 thickness below `top`, so grass spans -0.2 to 0 and the path
      // -0.23 to -0.03.
      AddCube(engine, ground.GetTransform(), Vec3(x, top - 0.1f, z), Vec3(1, 0.2f, 1), c, "Tile");
    }
}

void Crate(Engine& engine, Transform& parent, const Vec3& position, float yaw, int salt) {
  SceneObject& crate = MakeObject(engine, "Crate", &parent, position, Vec3(0, yaw, 0));
  // The shadow is placed at the crate's own base, so a crate stacked on another gets none: its
  // disc would not lie on the ground.
  if (position.y == 0) BlobShadow(engine, crate.GetTransform(), Vec3(1.25f, 0, 1.25f));
  const Color wood(0.86f, 0.6f, 0.32f, 1), frame(0.6f, 0.38f, 0.2f, 1);
  VoxelBox(engine, crate.GetTransform(), Vec3(0), 4, 4, 4, 0.2f, [&](int x, int y, int z) {
    // Counts the axes on which the voxel is outermost: 1 inside a face, 2 on an edge, 3 at a
    // corner. (0, 0, 1) counts 2 and gets the frame colour; (1, 2, 3) counts 1 and gets wood.
    int edges = (x == 0 || x == 3) + (y == 0 || y == 3) + (z == 0 || z == 3);
    return Shade(edges >= 2 ? frame : wood, 0.92f + 0.12f * Hash(x, y, z, salt));
  });
}

void Barrel(Engine& engine, Transform& parent, const Vec3& position, int salt) {
  SceneObject& barrel = MakeObject(engine, "Barrel", &parent, position);
  BlobShadow(engine, barrel.GetTransform(), Vec3(1.0f, 0, 1.0f));
  const Color red(0.95f, 0.25f, 0.2f, 1), band(0.3f, 0.3f, 0.35f, 1);
  VoxelBox(engine, barrel.GetTransform(), Vec3(0), 5, 7, 5, 0.14f, [&](int x, int y, int z) {
    bool corner = (x == 0 || x == 4) && (z == 0 || z == 4);
    // Zero alpha makes VoxelBox leave the voxel out, which turns the square outline into a rounder
    // one.
    if (corner) return Color(0);
    return Shade(y == 1 || y == 5 ? band : red, 0.92f + 0.12f * Hash(x, y, z, salt));
  });
}

void Tree(Engine& engine, Transform& parent, const Vec3& position, int salt) {
  SceneObject& tree = MakeObject(engine, "Tree", &parent, position);
  BlobShadow(engine, tree.GetTransform(), Vec3(2.2f, 0, 2.2f));
  VoxelBox(engine, tree.GetTransform(), Vec3(0), 2, 8, 2, 0.2f,
           [&](int x, int y, int z) { return Shade(Color(0.55f, 0.36f, 0.2f, 1), 0.9f + 0.15f * Hash(x, y, z, salt)); });
  const Color leaves(0.3f, 0.72f, 0.32f, 1);
  // The trunk is 8 x 0.2 = 1.6 tall and the crown starts at 1.4, so they overlap and no gap shows.
  VoxelBox(engine, tree.GetTransform(), Vec3(0, 1.4f, 0), 6, 5, 6, 0.3f, [&](int x, int y, int z) {
    int edges = (x == 0 || x == 5) + (y == 0 || y == 4) + (z == 0 || z == 5);
    // About 70% of the edge voxels are dropped. The separate salt matters: with the shade's own
    // salt, each survivor would have a hash of at least 0.7 and be among the brightest.
    if (edges >= 2 && Hash(x, y, z, salt + 1) < 0.7f) return Color(0);  // ragged corners
    return Shade(leaves, 0.82f + 0.3f * Hash(x, y, z, salt));
  });
}

void Sign(Engine& engine, Transform& parent) {
  SceneObject& sign = MakeObject(engine, "Sign", &parent, Vec3(0, 0, 9.5f));
  for (int side = -1; side <= 1; side += 2)
    AddCube(engine, sign.GetTransform(), Vec3(side * 2.3f, 1.6f, 0.1f), Vec3(0.2f, 3.2f, 0.2f), Color(0.55f, 0.36f, 0.2f, 1));
  AddCube(engine, sign.GetTransform(), Vec3(0, 3.55f, 0.12f), Vec3(5.6f, 1.3f, 0.16f), Color(0.18f, 0.22f, 0.42f, 1), "Board");
  // The text belongs to the sign, not to the board, whose scale would stretch it. At z = 0 it sits
  // 0.04 in front of the board's near face, on the camera's side.
  SceneObject& text = MakeObject(engine, Showroom::kSignName, &sign.GetTransform(), Vec3(0, 3.55f, 0));
  auto& label = text.AddComponent<TextLabel3D>();
  label.text = Showroom::kSignText;
  label.color = Color(1.0f, 0.86f, 0.2f, 1);
  label.characterSize = 1.0f;
}

void Effects(Engine& engine, Transform& parent) {
  // Turning -90 about x points the object's +z straight up. The burst sits just above the first
  // barrel, which is 0.98 tall.
  SceneObject& boom = MakeObject(engine, "Explosion", &parent, Vec3(3.4f, 1.1f, 7.8f), Vec3(-90, 0, 0));
  boom.AddComponent<ParticleSystem>(ParticlePreset::Explosion).repeatInterval = 0.9f;
  SceneObject& smoke = MakeObject(engine, "Smoke", &parent, Vec3(3.4f, 1.6f, 7.9f), Vec3(-90, 0, 0));
  smoke.AddComponent<ParticleSystem>(ParticlePreset::Smoke).repeatInterval = 0.4f;
  SceneObject& confetti = MakeObject(engine, "Confetti", &parent, Vec3(-0.6f, 0.2f, 3.0f), Vec3(-80, 0, 0));
  confetti.AddComponent<ParticleSystem>(ParticlePreset::Confetti).repeatInterval = 1.6f;
  SceneObject& sparks = MakeObject(engine, "Sparks", &parent, Vec3(-2.4f, 0.9f, 4.2f), Vec3(-60, 30, 0));
  sparks.AddComponent<ParticleSystem>(ParticlePreset::Sparks).repeatInterval = 0.5f;
}

// The HUD: a title panel with a coin counter at the top and a large play button at the bottom,
// laid out on the 1080x1920 portrait canvas.
void Hud(Engine& engine) {
  SceneObject& root = engine.CreateObject("HUD");
  root.AddComponent<Canvas>();
  auto element = [&](const std::string& name, Transform& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
                     Vec2 size) -> SceneObject& {
    SceneObject& o = engine.CreateObject(name, &parent);
    RectTransform& rect = o.AddComponent<RectTransform>();
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return o;
  };
  auto text = [&](SceneObject& o, const std::string& s, float size, const Color& color) {
    Text& t = o.AddComponent<Text>();
    t.SetText(s);
    t.SetFontSize(size);
    t.SetColor(color);
    t.SetOutlineColor(Color(0.1f, 0.12f, 0.25f, 1));
    t.SetOutlineWidth(4);
    return &t;
  };

  Transform& canvas = root.GetTransform();
  SceneObject& panel = element("TopPanel", canvas, {0.5f, 1}, {0.5f, 1}, {0, -170}, {960, 250});
  Image& panelImage = panel.AddComponent<Image>();
  panelImage.SetColor(Color(0.1f, 0.14f, 0.32f, 0.72f));
  panelImage.SetCornerRadius(48);
  text(element("Title", panel.GetTransform(), {0, 0.5f}, {0, 0.5f}, {300, 30}, {520, 110}), "SHOWROOM", 84,
       Color(1, 1, 1, 1));
  text(element("Level", panel.GetTransform(), {0, 0.5f}, {0, 0.5f}, {300, -62}, {520, 70}), "LEVEL 7", 52,
       Color(0.6f, 0.85f, 1, 1));

  SceneObject& coin = element("Coin", panel.GetTransform(), {1, 0.5f}, {1, 0.5f}, {-290, 0}, {120, 120});
  Image& coinImage = coin.AddComponent<Image>();
  coinImage.SetSprite(Sprite::Circle(128));
  coinImage.SetColor(Color(1.0f, 0.8f, 0.15f, 1));
  SceneObject& coinMark = element("CoinMark", coin.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {70, 70});
  Image& markImage = coinMark.AddComponent<Image>();
  markImage.SetSprite(Sprite::Ring(128, 14));
  markImage.SetColor(Color(0.85f, 0.55f, 0.05f, 1));
  text(element("Money", panel.GetTransform(), {1, 0.5f}, {1, 0.5f}, {-125, 0}, {200, 100}), "1250$", 58,
       Color(1, 0.9f, 0.4f, 1));

  SceneObject& button = element("PlayButton", canvas, {0.5f, 0}, {0.5f, 0}, {0, 230}, {620, 170});
  Image& buttonImage = button.AddComponent<Image>();
  buttonImage.SetColor(Color(0.25f, 0.8f, 0.35f, 1));
  // Half the button's height of 170, which makes both ends full half circles.
  buttonImage.SetCornerRadius(85);
  button.AddComponent<Button>();
  // Anchors at opposite corners with no extra size stretch the label over the whole button, raised
  // by 6.
  text(element("Label", button.GetTransform(), {0, 0}, {1, 1}, {0, 6}, {0, 0}), "TAP TO PLAY", 76, Color(1, 1, 1, 1));
}

}  // namespace

// The camera looks along +z from z = -4.6, so a larger z is farther away. Figures face +z by
// themselves, so yaws near 180 turn them toward the camera.
SceneObject& Showroom::Build(Engine& engine) {
  SceneObject& root = engine.CreateObject("Showroom");
  Transform& t = root.GetTransform();

  SceneObject& environment = MakeObject(engine, "Environment", &t, Vec3(0));
  RenderSettings& look = environment.AddComponent<Environment>().settings;
  look.sky.top = Color(0.30f, 0.58f, 0.96f, 1);
  look.sky.horizon = Color(0.82f, 0.92f, 1.0f, 1);
  look.sky.bottom = Color(0.70f, 0.80f, 0.90f, 1);
  look.sky.exponent = 0.55f;
  look.ambientSky = Color(0.46f, 0.50f, 0.62f, 1);
  look.ambientGround = Color(0.36f, 0.33f, 0.30f, 1);
  // The fog takes the sky's horizon colour, so that must already be set; distant ground then fades
  // into the sky behind it.
  look.fog = {true, look.sky.horizon, 14, 44};

  SceneObject& sun = MakeObject(engine, "Sun", &t, Vec3(0, 10, 0), Vec3(48, 28, 0));
  Light& light = sun.AddComponent<Light>();
  light.color = Color(1.0f, 0.95f, 0.86f, 1);
  light.intensity = 0.66f;

  SceneObject& camera = MakeObject(engine, "Main Camera", &t, Vec3(0, 2.3f, -4.6f));
  camera.SetTag("MainCamera");
  // The position must be set before this, since the direction is worked out from it: 1.05 down
  // over 9.6 forward, about 6 degrees below level.
  camera.GetTransform().LookAt(Vec3(0, 1.25f, 5));
  camera.AddComponent<Camera>().fieldOfView = 62;

  Ground(engine, t);
  const FigureLook blue{{0.25f, 0.55f, 1.0f, 1}, {0.16f, 0.24f, 0.55f, 1}, {1.0f, 0.80f, 0.62f, 1}, {0.35f, 0.2f, 0.1f, 1}};
  const FigureLook red{{1.0f, 0.32f, 0.3f, 1}, {0.3f, 0.3f, 0.36f, 1}, {0.95f, 0.72f, 0.55f, 1}, {0.12f, 0.1f, 0.1f, 1}};
  const FigureLook yellow{{1.0f, 0.8f, 0.2f, 1}, {0.2f, 0.45f, 0.32f, 1}, {0.75f, 0.52f, 0.36f, 1}, {0.2f, 0.12f, 0.08f, 1}};
  const FigureLook purple{{0.66f, 0.42f, 1.0f, 1}, {0.25f, 0.2f, 0.4f, 1}, {1.0f, 0.82f, 0.66f, 1}, {0.9f, 0.75f, 0.3f, 1}};
  FigureLook gold{{1.0f, 0.78f, 0.25f, 1}, {0.9f, 0.62f, 0.15f, 1}, {1.0f, 0.86f, 0.4f, 1}, {0.85f, 0.55f, 0.1f, 1}};
  gold.glow = 0.25f;

  SceneObject& hero = VoxelFigure(engine, t, "BlueEnemy", Vec3(0.2f, 0, 1.6f), 180, blue, Pose::Wave, 1);
  Outline& outline = hero.AddComponent<Outline>();
  outline.color = Color(0.08f, 0.1f, 0.25f, 1);
  outline.width = 3;
  VoxelFigure(engine, t, "RedEnemy", Vec3(-2.0f, 0, 4.4f), 160, red, Pose::Stand, 2);
  VoxelFigure(engine, t, "YellowEnemy", Vec3(1.9f, 0, 3.8f), 205, yellow, Pose::Aim, 3);
  VoxelFigure(engine, t, "PurpleEnemy", Vec3(-0.9f, 0, 8.0f), 185, purple, Pose::Stand, 4);
  VoxelFigure(engine, t, "GoldenEnemy", Vec3(1.3f, 0, 11.5f), 170, gold, Pose::Wave, 5);

  Crate(engine, t, Vec3(-2.6f, 0, 2.6f), 15, 11);
  Crate(engine, t, Vec3(-3.1f, 0, 6.5f), -10, 12);
  // A crate is 4 x 0.2 = 0.8 high, so this y rests it on top of the one before.
  Crate(engine, t, Vec3(-3.0f, 0.8f, 6.6f), 30, 13);
  Barrel(engine, t, Vec3(3.3f, 0, 7.8f), 21);
  Barrel(engine, t, Vec3(3.7f, 0, 5.2f), 22);
  Tree(engine, t, Vec3(-5.5f, 0, 12), 31);
  Tree(engine, t, Vec3(5.0f, 0, 15), 32);
  Tree(engine, t, Vec3(-4.5f, 0, 22), 33);
  Tree(engine, t, Vec3(6.5f, 0, 28), 34);
  Sign(engine, t);
  Effects(engine, t);
  Hud(engine);
  return root;
}

}  // namespace shardshot
