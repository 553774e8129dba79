#include "app/GunIcons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/device/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/GlBackend.h"
#include "engine/render/Light.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "game/level/ShootData.h"

namespace fs = std::filesystem;

namespace shardshot {

namespace {

constexpr const char* kShootData = "data/Shoot";
constexpr int kMargin = 8;            // pixels kept clear on every side of the gun
constexpr float kViewDistance = 40;   // far enough that the picture is all but flat
const Vec3 kViewFrom{1, 0, 0};        // the gun's right side: its muzzle (+z) points right
// The sun comes from above, in front and a little behind the gun, so the tops read lighter
// than the sides and the undersides fall into the ambient light.
const Vec3 kSunDirection{-0.55f, -0.75f, 0.35f};
const Color kOutlineColor{27 / 255.0f, 30 / 255.0f, 40 / 255.0f, 1};
constexpr float kOutlineWidth = 2;  // pixels

// The gun's look without its behaviour: the nodes keep only their renderers and meshes.
void KeepLookOnly(TemplateNode& node) {
  std::erase_if(node.components, [](const ComponentSpec& c) {
    return c.type != MeshRenderer::kTypeName && c.type != MeshHolder::kTypeName;
  });
  for (TemplateNode& child : node.children) KeepLookOnly(child);
}

// The box around every drawn mesh under `root`, along the camera's right, up and forward.
struct ViewBox {
  Vec3 min{std::numeric_limits<float>::max()};
  Vec3 max{std::numeric_limits<float>::lowest()};
  bool Empty() const { return min.x > max.x; }
};

ViewBox BoxInView(SceneObject& root, const Transform& camera) {
  const Vec3 right = camera.Right(), up = camera.Up(), forward = camera.Forward();
  ViewBox box;
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>()) {
    std::shared_ptr<const Mesh> mesh = r->DrawnMesh();
    if (!mesh || mesh->indices.empty()) continue;
    const Mat4& model = r->GetTransform().LocalToWorld();
    for (int corner = 0; corner < 8; ++corner) {
      Vec3 local((corner & 1 ? mesh->bounds.max : mesh->bounds.min).x,
                 (corner & 2 ? mesh->bounds.max : mesh->bounds.min).y,
                 (corner & 4 ? mesh->bounds.max : mesh->bounds.min).z);
      Vec3 world(model * Vec4(local, 1));
      Vec3 seen(glm::dot(world, right), glm::dot(world, up), glm::dot(world, forward));
      box.min = glm::min(box.min, seen);
      box.max = glm::max(box.max, seen);
    }
  }
  return box;
}

// The renderer blends the gun's edges with the transparent clear colour, so edge pixels come
// back multiplied by their coverage; a PNG's colours are not.
void UndoCoverage(Screenshot& shot) {
  for (size_t i = 0; i < shot.pixels.size(); i += 4) {
    const unsigned a = shot.pixels[i + 3];
    for (size_t c = 0; c < 3; ++c)
      shot.pixels[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (shot.pixels[i + c] * 255u + a / 2) / a));
  }
}

bool HasOpaquePixel(const Screenshot& shot) {
  for (size_t i = 3; i < shot.pixels.size(); i += 4)
    if (shot.pixels[i] == 255) return true;
  return false;
}

// One gun on its own: its look, an outline, the sun and a camera framing it in the tile.
std::optional<Screenshot> DrawGun(const Template& gun, GlBackend& backend) {
  TemplateNode look = gun.Root();
  KeepLookOnly(look);
  Engine engine;
  SceneObject& model = Template(std::move(look), gun.Source()).Instantiate(engine, Vec3(0), math::Identity());
  Outline& outline = model.AddComponent<Outline>();
  outline.color = kOutlineColor;
  outline.width = kOutlineWidth;

  SceneObject& sun = engine.CreateObject("Sun");
  sun.GetTransform().LookAt(kSunDirection);
  sun.AddComponent<Light>();

  SceneObject& eye = engine.CreateObject("Camera");
  Transform& view = eye.GetTransform();
  view.SetPosition(kViewFrom);
  view.LookAt(Vec3(0));
  ViewBox box = BoxInView(model, view);
  if (box.Empty()) return std::nullopt;
  const Vec3 size = glm::max(box.max - box.min, Vec3(1e-4f));
  const Vec3 centre = (box.min + box.max) * 0.5f;
  // Pixels per unit so the gun just fits inside the margins, centred.
  const float scale = std::min((kGunIconWidth - 2 * kMargin) / size.x, (kGunIconHeight - 2 * kMargin) / size.y);
  view.SetPosition(view.Right() * centre.x + view.Up() * centre.y + view.Forward() * (centre.z - kViewDistance));
  Camera& camera = eye.AddComponent<Camera>();
  camera.fieldOfView = 2 * std::atan(kGunIconHeight / (2 * scale * kViewDistance)) * math::Rad2Deg;
  camera.nearClip = kViewDistance - size.z;
  camera.farClip = kViewDistance + size.z;
  camera.clear = CameraClear::SolidColor;
  camera.backgroundColor = Color(0, 0, 0, 0);

  RenderSettings settings;
  settings.fog.enabled = false;
  FrameBuilder builder;
  RenderFrame frame;
  builder.Build(engine, settings, kGunIconWidth, kGunIconHeight, frame);
  backend.Draw(frame);
  std::optional<Screenshot> shot = backend.CaptureLastFrame();
  if (!shot || !HasOpaquePixel(*shot)) return std::nullopt;
  UndoCoverage(*shot);
  return shot;
}

// Writes beside the target first, then moves it over, so a failed write leaves the old icon.
bool WriteWhole(const Screenshot& shot, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  const fs::path part = target.string() + ".part";
  if (!shot.SavePng(part.string())) {
    fs::remove(part, ec);
    return false;
  }
  fs::rename(part, target, ec);
  if (ec) {
    Log::Error("gun-icons: cannot put the icon in place at '{}': {}", target.string(), ec.message());
    fs::remove(part, ec);
    return false;
  }
  return true;
}

// A layer of the unlock picture: the icon's coverage in one flat colour, or the icon itself.
Screenshot Layer(const Screenshot& icon, const std::string& layer) {
  Screenshot out = icon;
  if (layer == "Color") return out;
  const uint8_t shade = layer == "White" ? 255 : 24;
  for (size_t i = 0; i < out.pixels.size(); i += 4)
    for (size_t c = 0; c < 3; ++c) out.pixels[i + c] = out.pixels[i + 3] == 0 ? 0 : shade;
  return out;
}

}  // namespace

std::string GunLayerSprite(const std::string& sprite, const std::string& layer) {
  const fs::path path(sprite);
  return (path.parent_path() / (path.stem().string() + "_" + layer + path.extension().string())).generic_string();
}

int WriteGunIcons(Resources& resources, const fs::path& outDir) {
  const std::string shootFile = resources.FileName(kShootData);
  auto shoot = resources.LoadData<ShootData>(kShootData);
  if (!shoot) {
    Log::Error("gun-icons: the gun list {} did not load; no icon was written", shootFile);
    return 1;
  }
  WindowOptions offscreen;
  offscreen.offscreen = true;
  offscreen.width = kGunIconWidth;
  offscreen.height = kGunIconHeight;
  auto backend = GlBackend::Create(Window::Open(offscreen));
  if (!backend) {
    Log::Error("gun-icons: no offscreen OpenGL ES 3.0 rendering; no icon was written");
    return 1;
  }

  Engine loading;  // builders run while templates load, and they need an engine

  struct Icon {
    fs::path target;
    Screenshot picture;
  };
  std::vector<Icon> icons;
  bool ok = true;
  for (size_t i = 0; i < shoot->guns.size(); ++i) {
    const ShootData::GunStruct& gun = shoot->guns[i];
    const std::string where = shootFile + " guns[" + std::to_string(i) + "]";
    const std::string modelFile = resources.FileName(gun.gunTemplate.name);
    if (gun.gunSprite.empty()) {
      Log::Error("gun-icons: the gun '{}' ({}) has no gunSprite to write its icon to", gun.gunName, where);
      ok = false;
      continue;
    }
    auto model = resources.Load(gun.gunTemplate);
    if (!model) {
      Log::Error("gun-icons: the gun '{}' ({}): its model {} did not load", gun.gunName, where, modelFile);
      ok = false;
      continue;
    }
    auto picture = DrawGun(*model, *backend);
    if (!picture) {
      Log::Error("gun-icons: the gun '{}' ({}): its model {} draws nothing", gun.gunName, where, modelFile);
      ok = false;
      continue;
    }
    for (const char* layer : kGunLayers)
      icons.push_back({outDir / GunLayerSprite(gun.gunSprite, layer), Layer(*picture, layer)});
    icons.push_back({outDir / gun.gunSprite, std::move(*picture)});
  }
  if (!ok) {
    Log::Error("gun-icons: no icon was written");
    return 1;
  }
  for (const Icon& icon : icons) {
    if (!WriteWhole(icon.picture, icon.target)) return 1;
    std::printf("gun-icons: %s\n", icon.target.string().c_str());
  }
  return 0;
}

}  // namespace shardshot
