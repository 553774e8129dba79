#include "app/ColliderBake.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/enemies/BodyColliderUc.h"
#include "game/enemies/BodyCollidersUpdaterUc.h"
#include "game/enemies/EnemyUpdaterSMR_Uc.h"
#include "game/enemies/SmartBodyColliderUc.h"

namespace fs = std::filesystem;

namespace shardshot {

namespace {

using Json = nlohmann::ordered_json;  // keeps the file's own key order

constexpr const char* kEnemyFolder = "enemies";

// What the tool reads: the part capsules, the pieces and the two damage models. Everything else
// (bodies, animation, the enemy's behaviour) stays out, so nothing moves or starts while it runs.
bool KeptForBake(const ComponentSpec& c) {
  return c.type == CapsuleCollider::kTypeName || c.type == SkinnedMeshRenderer::kTypeName ||
         c.type == BodyColliderUc::kTypeName || c.type == SmartBodyColliderUc::kTypeName;
}

void KeepForBake(TemplateNode& node) {
  std::erase_if(node.components, [](const ComponentSpec& c) { return !KeptForBake(c); });
  for (TemplateNode& child : node.children) KeepForBake(child);
}

bool HasBodyPart(const TemplateNode& node) {
  for (const ComponentSpec& c : node.components)
    if (c.type == BodyColliderUc::kTypeName) return true;
  return std::any_of(node.children.begin(), node.children.end(), HasBodyPart);
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The path of `target` from `root` as a template reference ("Puppet/Chest/Layer_1/Piece_4"),
// checked to lead back to it: two siblings of one name would make the path name the wrong one.
std::string PathBelow(const Transform& root, const Transform& target) {
  std::string path;
  for (const Transform* t = &target; t && t != &root; t = t->Parent())
    path = path.empty() ? t->Object().Name() : t->Object().Name() + "/" + path;
  if (root.Find(path) != &target)
    throw std::runtime_error("the path '" + path + "' names another object: two objects there share a name");
  return path;
}

Json Paths(const Transform& root, const std::vector<Ref<SkinnedMeshRenderer>>& pieces) {
  Json out = Json::array();
  for (const auto& piece : pieces)
    if (piece) out.push_back(PathBelow(root, piece->GetTransform()));
  return out;
}

// The patches of the file that reach `part`.
std::vector<Json*> PatchesOf(Json& file, const Transform& root, const Transform& part) {
  std::vector<Json*> found;
  auto patches = file.find("patches");
  if (patches == file.end() || !patches->is_array()) return found;
  for (Json& patch : *patches) {
    auto at = patch.find("path");
    if (at != patch.end() && at->is_string() && root.Find(at->get<std::string>()) == &part) found.push_back(&patch);
  }
  return found;
}

Json* ComponentIn(const std::vector<Json*>& patches, const char* type) {
  for (Json* patch : patches) {
    auto components = patch->find("components");
    if (components == patch->end() || !components->is_array()) continue;
    for (Json& c : *components)
      if (c.is_object() && c.value("type", "") == type) return &c;
  }
  return nullptr;
}

// Runs the tool on the live template: the conversion first where a part has no smart part yet
// (it needs the layers, so they are sorted before it), then both lists of every part.
void RunTool(SceneObject& root) {
  BodyCollidersUpdaterUc& tool = root.AddComponent<BodyCollidersUpdaterUc>();
  auto parts = root.GetComponentsInChildren<BodyColliderUc>(true);
  if (std::any_of(parts.begin(), parts.end(),
                  [](BodyColliderUc* p) { return !p->GetComponent<SmartBodyColliderUc>(); })) {
    tool.updateBodyCollider = true;
    tool.updateSmartBodyCollider = false;
    tool.ConfigureColliders();
    root.AddComponent<EnemyUpdaterSMR_Uc>().RefactorOldClass();
  }
  tool.updateBodyCollider = true;
  tool.updateSmartBodyCollider = true;
  tool.ConfigureColliders();
}

// Writes the live parts' lists into the file's patches.
void WriteBack(Json& file, const Transform& root) {
  for (BodyColliderUc* part : root.Object().GetComponentsInChildren<BodyColliderUc>(true)) {
    const Transform& at = part->GetTransform();
    const std::string where = at.PathFromRoot();
    // The tool leaves a part without a capsule as it is; one with a capsule must have caught
    // something, or the part would have no health and nothing to break.
    if (part->GetComponent<CapsuleCollider>() && part->layers.empty())
      throw std::runtime_error("the body part '" + where + "' has no piece inside its capsule");
    std::vector<Json*> patches = PatchesOf(file, root, at);
    Json* body = ComponentIn(patches, BodyColliderUc::kTypeName);
    if (!body)
      throw std::runtime_error("the body part '" + where +
                               "' has its BodyColliderUc outside the file's patches, where the tool writes");
    Json layers = Json::array();
    for (const BodyColliderUc::LayerStruct& layer : part->layers)
      layers.push_back(Json{{"name", layer.name}, {"skinnedMeshRenderers", Paths(root, layer.skinnedMeshRenderers)}});
    (*body)["layers"] = std::move(layers);

    const SmartBodyColliderUc* smart = part->GetComponent<SmartBodyColliderUc>();
    if (!smart) continue;
    Json* smartSpec = ComponentIn(patches, SmartBodyColliderUc::kTypeName);
    if (!smartSpec) {
      // New beside the BodyColliderUc, with the hit reaction the conversion gave it.
      Json* components = nullptr;
      for (Json* p : patches)
        if (!components && ComponentIn({p}, BodyColliderUc::kTypeName)) components = &(*p)["components"];
      auto after = std::find_if(components->begin(), components->end(), [](const Json& c) {
                     return c.is_object() && c.value("type", "") == BodyColliderUc::kTypeName;
                   }) + 1;
      Json added = {{"type", SmartBodyColliderUc::kTypeName}};
      added["reactorAnimationType"] =
          EnumNames<BodyColliderUc::AnimationType>::names.at(static_cast<size_t>(smart->reactorAnimationType));
      smartSpec = &*components->insert(after, std::move(added));
    }
    (*smartSpec)["externalRenderers"] = Paths(root, smart->externalRenderers);
    (*smartSpec)["mainRenders"] = Paths(root, smart->mainRenders);
  }
}

std::string TemplateName(const std::string& given) {
  return given.find('/') == std::string::npos ? std::string(kEnemyFolder) + "/" + given : given;
}

}  // namespace

std::vector<std::string> BakeableEnemyTemplates(Resources& resources) {
  std::vector<std::string> names;
  std::error_code ec;
  const fs::path dir = resources.ContentDir() / kEnemyFolder;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    const std::string name = std::string(kEnemyFolder) + "/" + entry.path().stem().string();
    // A template that does not load is named too, so that its fault is told.
    auto loaded = resources.LoadTemplate(name);
    if (!loaded || HasBodyPart(loaded->Root())) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string BakeColliderTemplate(Resources& resources, const std::string& name, std::string& error) {
  const std::string fileName = resources.FileName(name);
  const fs::path path = resources.ContentDir() / (name + ".json");
  auto loaded = resources.LoadTemplate(name);
  if (!loaded) {
    error = fileName + ": the template did not load (see the faults above); nothing was baked";
    return {};
  }
  if (!HasBodyPart(loaded->Root())) {
    error = fileName + ": the template has no body part (BodyColliderUc) to bake";
    return {};
  }
  const std::string before = ReadText(path);
  Json file = Json::parse(before, nullptr, false);
  if (file.is_discarded() || !file.is_object()) {
    error = fileName + ": the file is not a JSON object";
    return {};
  }

  TemplateNode tree = loaded->Root();
  KeepForBake(tree);
  Engine engine;
  engine.AddModule(std::make_unique<PhysicsWorld>());
  LogCapture said;
  try {
    SceneObject& root = Template(std::move(tree), loaded->Source()).Instantiate(engine, Vec3(0), math::Identity());
    RunTool(root);
    WriteBack(file, root.GetTransform());
  } catch (const std::exception& e) {
    error = fileName + ": " + e.what() + "; nothing was baked";
    return {};
  }
  for (const LogLine& line : said.Lines())
    if (line.text.find("MB ERROR?") != std::string::npos)
      Log::Warning("bake-colliders: {}: a piece joins no layer: {}", fileName, line.text);
  return file.dump(1) + "\n";
}

int BakeColliders(Resources& resources, const std::vector<std::string>& names) {
  std::vector<std::string> templates;
  for (const std::string& given : names) {
    if (given == "all") {
      for (const std::string& name : BakeableEnemyTemplates(resources)) templates.push_back(name);
    } else {
      templates.push_back(TemplateName(given));
    }
  }
  if (templates.empty()) {
    Log::Error("bake-colliders: no enemy template with a body part in {}", resources.FileName(kEnemyFolder));
    return 1;
  }

  struct Baked {
    fs::path path;
    std::string fileName;
    std::string text;
  };
  std::vector<Baked> baked;
  bool ok = true;
  for (const std::string& name : templates) {
    std::string error;
    std::string text = BakeColliderTemplate(resources, name, error);
    if (text.empty()) {
      Log::Error("bake-colliders: {}", error);
      ok = false;
      continue;
    }
    baked.push_back({resources.ContentDir() / (name + ".json"), resources.FileName(name), std::move(text)});
  }
  if (!ok) {
    Log::Error("bake-colliders: no template was written");
    return 1;
  }
  for (const Baked& b : baked) {
    if (ReadText(b.path) == b.text) {
      std::printf("bake-colliders: %s (unchanged)\n", b.fileName.c_str());
      continue;
    }
    // Written beside the file first, then moved over it, so a failed write leaves the old file.
    const fs::path part = b.path.string() + ".part";
    std::error_code ec;
    {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      out << b.text;
      if (!out.flush()) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) fs::rename(part, b.path, ec);
    if (ec) {
      Log::Error("bake-colliders: {}: cannot write the file: {}", b.fileName, ec.message());
      fs::remove(part, ec);
      return 1;
    }
    std::printf("bake-colliders: %s\n", b.fileName.c_str());
  }
  return 0;
}

}  // namespace shardshot
