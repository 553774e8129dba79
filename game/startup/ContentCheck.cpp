#include "game/startup/ContentCheck.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cmath>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <map>

#include "engine/anim/AnimClipPlayer.h"
#include "engine/anim/AnimLibrary.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSettings.h"
#include "game/enemies/BodyColliderUc.h"
#include "game/enemies/SmartBodyColliderUc.h"
#include "game/enemies/DaemonShieldRules.h"
#include "game/enemies/HostageUc.h"
#include "game/finales/BonusInformation.h"
#include "game/finales/EndGameRagdoll.h"
#include "game/finales/FinaleStage.h"
#include "game/finales/LegController.h"
#include "game/level/AchievementData.h"
#include "game/level/EndGameData.h"
#include "game/level/EnemyListData.h"
#include "game/level/LevelData.h"
#include "game/level/LevelManager.h"
#include "game/player/GunSystem.h"
#include "game/props/BarrelUc.h"
#include "game/props/BoxUc.h"
#include "game/screens/KeyUc.h"
#include "game/level/ShootData.h"
#include "game/services/AdsManager.h"
#include "game/services/LocalReviewService.h"
#include "game/services/LocalAnalytics.h"

namespace fs = std::filesystem;

namespace shardshot {

namespace {

// Content names of the .json files under `folder` ("guns/Gun0"), sorted so reports are stable.
std::vector<std::string> NamesIn(const fs::path& root, const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::path dir = root / folder;
  if (!fs::is_directory(dir, ec)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    fs::path rel = entry.path().lexically_relative(root);  // not through symlinked folders
    rel.replace_extension();
    names.push_back(rel.generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

template <typename T>
void CheckRecord(Resources& res, const std::string& name, ContentErrors& errors) {
  auto record = res.LoadData<T>(name);
  if (!record) return;  // its faults are already reported
  if constexpr (requires { record->CheckContent(errors, std::string()); }) record->CheckContent(errors, res.FileName(name));
}

std::map<std::string, SettingsReader>& SettingsReaders() {
  static std::map<std::string, SettingsReader> readers = {
      {AdsManager::kSettingsName, [](Resources& res) { AdsManager::ReadSettings(res); }},
      {LocalAnalytics::kSettingsName, [](Resources& res) { LocalAnalytics::CheckSettings(res); }},
      {AppRater::LocalReviewManager::kSettingsName,
       [](Resources& res) { AppRater::LocalReviewManager::ReadSettings(res); }},
  };
  return readers;
}

// The folders of object trees: loading one validates every component, reference and rule.
constexpr const char* kTemplateFolders[] = {"scenes",  "ui",      "guns",         "bullets", "effects",  "props",
                                             "scenery", "environments", "enemies", "locations", "finales"};

// The data records, each read with its own rules.
const std::pair<const char*, void (*)(Resources&, const std::string&, ContentErrors&)> kRecords[] = {
    {"data/Shoot", &CheckRecord<ShootData>},
    {"data/EnemyList", &CheckRecord<EnemyListData>},
    {"data/EndGame", &CheckRecord<EndGameData>},
    {"data/Achievements", &CheckRecord<AchievementData>}};

// The difficulty curve the level generator writes the levels from (scripts/levelgen.py); the game
// does not read it. Checked for what the generator and the level table rely on: one entry per
// level index, in order, each naming its land and the location file it writes.
constexpr const char* kCurve = "data/Curve";

void CheckCurve(Resources& res, const std::string& name, ContentErrors& errors) {
  ContentErrors parse;
  const auto curve = res.ReadJson(name, parse);
  res.Report(parse);
  if (!curve) return;
  const std::string file = res.FileName(name);
  if (!curve->is_object() || !curve->contains("levels") || !(*curve)["levels"].is_array()) {
    errors.Add(file, "levels", "no list of levels");
    return;
  }
  const nlohmann::json& levels = (*curve)["levels"];
  for (size_t i = 0; i < levels.size(); ++i) {
    const nlohmann::json& entry = levels[i];
    const std::string at = fmt::format("levels[{}]", i);
    if (!entry.is_object()) {
      errors.Add(file, at, "is not an object");
      continue;
    }
    const auto text = [&](const char* key) {
      return entry.contains(key) && entry[key].is_string() ? entry[key].get<std::string>() : std::string();
    };
    if (!entry.contains("index") || !entry["index"].is_number_integer() || entry["index"].get<int64_t>() != static_cast<int64_t>(i))
      errors.Add(file, at + ".index", fmt::format("is not {}, the entry's place in the list", i));
    const std::string land = text("land");
    if (land != "Meadow" && land != "Autumn" && land != "Desert" && land != "Snow")
      errors.Add(file, at + ".land", "is not one of Meadow, Autumn, Desert, Snow");
    const std::string location = text("file");
    const bool plain = !location.empty() && std::all_of(location.begin(), location.end(), [](char ch) {
      return std::isalnum(static_cast<unsigned char>(ch)) != 0;
    });
    if (!plain || !fs::exists(res.ContentDir() / "locations" / (location + ".json")))
      errors.Add(file, at + ".file", fmt::format("'{}' names no location of locations/", location));
  }
}

bool InFolder(const std::string& name, std::string_view folder) {
  return name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0 && name[folder.size()] == '/';
}

// An enemy's body parts get their layers from the collider tool; a part it has not reached
// would have nothing to break.
void CheckBodyParts(const TemplateNode& node, const std::string& path, const std::string& name, const std::string& file,
                    ContentErrors& rules) {
  const ComponentSpec* body = nullptr;
  const ComponentSpec* smart = nullptr;
  for (const ComponentSpec& c : node.components) {
    if (c.type == BodyColliderUc::kTypeName && !body) body = &c;
    if (c.type == SmartBodyColliderUc::kTypeName && !smart) smart = &c;
  }
  if (body) {
    const std::string& shown = path.empty() ? node.name : path;
    const std::string bake = "; run `shardshot --bake-colliders " + name + "`";
    auto layers = body->fields.find("layers");
    if (layers == body->fields.end() || !layers->is_array() || layers->empty())
      rules.Add(file, body->jsonPath, "the body part '" + shown + "' has no layers" + bake);
    if (!smart)
      rules.Add(file, body->jsonPath, "the body part '" + shown + "' has no SmartBodyColliderUc beside it" + bake);
  }
  for (const TemplateNode& child : node.children)
    CheckBodyParts(child, path.empty() ? child.name : path + "/" + child.name, name, file, rules);
}

// A level's key is there to be shot: one at most, and each in sight of a fight stop, within the
// gun's reach and near enough the way the stop faces to be on a portrait screen.
constexpr float kKeySightDegrees = 15;  // a 9:16 screen shows 18 degrees either side
constexpr float kEyeHeight = 1.6f;      // the camera above the stop

void CheckKeys(const Template& location, const std::string& file, ContentErrors& rules) {
  auto level = location.ReadComponent<LevelData>();
  if (!level) return;
  int keys = 0;
  const auto& children = location.Root().children;
  for (size_t i = 0; i < children.size(); ++i) {
    const TemplateNode& node = children[i];
    const bool isKey = std::any_of(node.components.begin(), node.components.end(),
                                   [](const ComponentSpec& c) { return c.type == KeyUc::kTypeName; });
    if (!isKey) continue;
    const std::string at = "children[" + std::to_string(i) + "]";
    if (++keys > 1) rules.Add(file, at, "a second key; a level has one key at most");
    bool seen = false;
    float nearest = 1e9f;
    for (const LevelData::PointStruct& stop : level->pathPoints) {
      if (stop.actionState != CameraData::ActionState::Fight && stop.actionState != CameraData::ActionState::Bonus) continue;
      const Vec3 eye = stop.position + Vec3(0, kEyeHeight, 0);
      const Vec3 to = node.position - eye;
      const float distance = glm::length(to);
      nearest = std::min(nearest, distance);
      const Vec3 facing = stop.rotation * Vec3(0, 0, 1);
      const float off = std::abs(glm::degrees(std::atan2(facing.x * to.z - facing.z * to.x, facing.x * to.x + facing.z * to.z)));
      if (distance < GunSystem::AimDistance && off <= kKeySightDegrees && node.position.y > stop.position.y) seen = true;
    }
    if (!seen)
      rules.Add(file, at,
                fmt::format("the key at ({}, {}, {}) is in sight of no fight stop: it must stand above the stop's "
                            "ground, closer than {} units to its camera and within {} degrees of the way it faces "
                            "(the nearest fight stop is {:.1f} units away)",
                            node.position.x, node.position.y, node.position.z, GunSystem::AimDistance,
                            kKeySightDegrees, nearest));
  }
}

// Every node below `node` (itself included) holding a component of type `type`, with the
// component and the node's place in the location.
struct Placed {
  const TemplateNode* node;
  const ComponentSpec* component;
  Vec3 position;
};
void FindPlaced(const TemplateNode& node, std::string_view type, const Vec3& origin, const Quat& turn,
                std::vector<Placed>& found) {
  const Vec3 position = origin + turn * node.position;
  for (const ComponentSpec& c : node.components)
    if (c.type == type) found.push_back({&node, &c, position});
  for (const TemplateNode& child : node.children) FindPlaced(child, type, position, turn * node.rotation, found);
}
std::vector<Placed> FindPlaced(const TemplateNode& root, std::string_view type) {
  std::vector<Placed> found;
  for (const TemplateNode& child : root.children) FindPlaced(child, type, Vec3(0), math::Identity(), found);
  return found;
}

// A hostage in a barrel's blast is caught when the barrel goes off, so the bot leaves such a
// barrel standing and its fight loses the one shot that was to take out the group.
constexpr float kHostageBlastMargin = 0.5f;  // the hostage's own width, and a little to spare

void CheckHostages(const Template& location, const std::string& file, ContentErrors& rules) {
  const std::vector<Placed> hostages = FindPlaced(location.Root(), HostageUc::kTypeName);
  if (hostages.empty()) return;
  for (const Placed& barrel : FindPlaced(location.Root(), BarrelUc::kTypeName)) {
    const auto radius = barrel.component->fields.find("radius");
    const float blast = radius != barrel.component->fields.end() && radius->is_number() ? radius->get<float>() : 1.0f;
    for (const Placed& hostage : hostages) {
      const float distance = glm::length(hostage.position - barrel.position);
      if (distance <= blast + kHostageBlastMargin)
        rules.Add(file, hostage.node->jsonPath,
                  fmt::format("the hostage at ({}, {}, {}) stands {:.1f} units from the barrel at ({}, {}, {}), "
                              "inside its blast of {}: keep it more than {} units away",
                              hostage.position.x, hostage.position.y, hostage.position.z, distance,
                              barrel.position.x, barrel.position.y, barrel.position.z, blast,
                              blast + kHostageBlastMargin));
    }
  }
}

// The path of the first node below `node` that holds a component of type `type`.
bool FindComponentPath(const TemplateNode& node, std::string_view type, const std::string& path, std::string& found) {
  for (const ComponentSpec& c : node.components)
    if (c.type == type) {
      found = path;
      return true;
    }
  for (const TemplateNode& child : node.children)
    if (FindComponentPath(child, type, path.empty() ? child.name : path + "/" + child.name, found)) return true;
  return false;
}

// A level's task is offered when the rig leaves a fight, for the fight it heads to, and only
// fight points are looked up: a task on any other point, on the level's first fight or for a
// level the level scene does not list would never come up.
bool HasComponent(const TemplateNode& node, std::string_view type) {
  return std::any_of(node.components.begin(), node.components.end(), [&](const ComponentSpec& c) { return c.type == type; });
}

// A bonus target the kicked giant can store: a BonusInformation on a node of the targets' layer.
bool HasBonusTarget(const TemplateNode& node) {
  if (node.layer == Layers::FinaleTarget && HasComponent(node, EndGame::BonusInformation::kTypeName)) return true;
  return std::any_of(node.children.begin(), node.children.end(), [](const TemplateNode& c) { return HasBonusTarget(c); });
}

// The finales' templates load and their roots carry what the end-game system takes from them.
void CheckFinales(Resources& res, const EndGameData& data, ContentErrors& rules) {
  const std::string file = res.FileName("data/EndGame");
  auto root = [&](const TemplateRef& ref, const char* field, bool required) -> const TemplateNode* {
    if (ref.Empty()) {
      if (required) rules.Add(file, field, "no template named");
      return nullptr;
    }
    auto loaded = res.Load(ref);
    if (!loaded) {
      rules.Add(file, field, "the template '" + ref.name + "' did not load");
      return nullptr;
    }
    return &loaded->Root();
  };
  auto needs = [&](const TemplateNode* node, const char* field, std::initializer_list<std::string_view> types) {
    if (!node) return;
    for (std::string_view type : types)
      if (!HasComponent(*node, type))
        rules.Add(file, field, fmt::format("the template's root has no {}", type));
  };
  root(data.finishTemplate, "finishTemplate", true);
  const bool kick = !data.endGamePlatforms.Empty() || !data.legTemplate.Empty() || !data.blueGolem.Empty();
  if (kick) {
    if (const TemplateNode* platforms = root(data.endGamePlatforms, "endGamePlatforms", true);
        platforms && !HasBonusTarget(*platforms))
      rules.Add(file, "endGamePlatforms", "no bonus target: no BonusInformation on a node of layer 16");
    const std::pair<const TemplateRef*, const char*> golems[] = {{&data.blueGolem, "blueGolem"},
                                                                 {&data.purpleGolem, "purpleGolem"},
                                                                 {&data.desertGolem, "desertGolem"},
                                                                 {&data.samuraiGolem, "samuraiGolem"}};
    for (const auto& [ref, field] : golems)
      needs(root(*ref, field, true), field,
            {KickEndGame::EndGameRagdoll::kTypeName, Rigidbody::kTypeName, CapsuleCollider::kTypeName});
    needs(root(data.legTemplate, "legTemplate", true), "legTemplate",
          {KickEndGame::LegController::kTypeName, AnimClipPlayer::kTypeName});
    if (data.barTime <= 0) rules.Add(file, "barTime", "the power bar needs a time above 0");
  }
  needs(root(data.swordFinaleTemplate, "swordFinaleTemplate", false), "swordFinaleTemplate",
        {EndGame::FinaleStage::kTypeName});
}

// A box task is done by shooting the box of its colour and a barrel task by a barrel's blast:
// a level without that prop offers a task that can never be done.
void CheckTaskProp(const Template& location, AchievementData::AchievementType type, const std::string& locationFile,
                   const std::string& place, const std::string& file, ContentErrors& rules) {
  using Type = AchievementData::AchievementType;
  const char* colour = type == Type::HitToRedBox      ? "Red"
                       : type == Type::HitToBlueBox   ? "Blue"
                       : type == Type::HitToGreenBox  ? "Green"
                       : type == Type::HitToPurpleBox ? "Purple"
                                                      : nullptr;
  if (colour) {
    const std::vector<Placed> boxes = FindPlaced(location.Root(), BoxUc::kTypeName);
    const bool found = std::any_of(boxes.begin(), boxes.end(), [&](const Placed& box) {
      const auto field = box.component->fields.find("boxColorType");
      return field != box.component->fields.end() && field->is_string() && field->get<std::string>() == colour;
    });
    if (!found) rules.Add(file, place, fmt::format("the task needs a {} box, and {} has none", colour, locationFile));
  } else if (type == Type::BarrelDamage && FindPlaced(location.Root(), BarrelUc::kTypeName).empty()) {
    rules.Add(file, place, fmt::format("the task needs a barrel, and {} has none", locationFile));
  }
}

void CheckAchievementPoints(Resources& res, ContentErrors& rules) {
  auto tasks = res.LoadData<AchievementData>("data/Achievements");
  auto scene = res.LoadTemplate("scenes/Level");
  std::string at;
  if (!tasks || !scene || !FindComponentPath(scene->Root(), LevelManager::kTypeName, "", at)) return;
  auto manager = scene->ReadComponent<LevelManager>(at);
  const std::string file = res.FileName("data/Achievements");
  const auto& levels = manager->levelSettings;
  for (size_t i = 0; i < tasks->achievements.size(); ++i) {
    const auto& entry = tasks->achievements[i].achievements;
    const std::string place = "achievements[" + std::to_string(i) + "]";
    if (entry.empty()) continue;
    if (i >= levels.size()) {
      rules.Add(file, place,
                fmt::format("level index {} has no location: {} lists {} levels (index 0 to {})", i,
                            res.FileName("scenes/Level"), levels.size(), static_cast<int>(levels.size()) - 1));
      continue;
    }
    auto location = res.Load(levels[i].locationTemplate);
    auto level = location ? location->ReadComponent<LevelData>() : nullptr;
    if (!level) continue;  // the location's own faults are reported with it
    std::vector<int> fights;
    for (size_t p = 0; p < level->pathPoints.size(); ++p)
      if (level->pathPoints[p].actionState == CameraData::ActionState::Fight) fights.push_back(static_cast<int>(p));
    const std::string locationFile = res.FileName(levels[i].locationTemplate.name);
    for (size_t j = 0; j < entry.size(); ++j) {
      const int point = entry[j].pointNumber;
      const std::string taskPlace = place + ".achievements[" + std::to_string(j) + "].pointNumber";
      CheckTaskProp(*location, entry[j].type, locationFile, place + ".achievements[" + std::to_string(j) + "].type",
                    file, rules);
      if (std::find(fights.begin(), fights.end(), point) == fights.end())
        rules.Add(file, taskPlace,
                  fmt::format("path point {} of {} is not a fight point (its fight points are {})", point,
                              locationFile, fmt::join(fights, ", ")));
      else if (point == fights.front())
        rules.Add(file, taskPlace,
                  fmt::format("path point {} is the first fight of {}: a task is offered on leaving a fight, for "
                              "the next one, so this one never comes up",
                              point, locationFile));
    }
  }
}

}  // namespace

void AddSettingsReader(const std::string& name, SettingsReader reader) { SettingsReaders()[name] = std::move(reader); }

bool CheckContentFile(Resources& res, const std::string& name, ContentErrors& rules) {
  for (const char* folder : kTemplateFolders)
    if (InFolder(name, folder)) {
      auto loaded = res.LoadTemplate(name);
      if (loaded && std::string_view(folder) == "enemies")
        CheckBodyParts(loaded->Root(), "", name.substr(std::string_view(folder).size() + 1), res.FileName(name), rules);
      if (loaded) CheckDaemonsAndShields(*loaded, res.FileName(name), res, rules);
      if (loaded && std::string_view(folder) == "locations") {
        CheckKeys(*loaded, res.FileName(name), rules);
        CheckHostages(*loaded, res.FileName(name), rules);
      }
      return true;
    }
  for (const auto& [record, check] : kRecords)
    if (name == record) {
      check(res, name, rules);
      return true;
    }
  if (name == kCurve) {
    CheckCurve(res, name, rules);
    return true;
  }
  if (InFolder(name, "skies")) {
    res.LoadData<RenderSettings>(name);
  } else if (InFolder(name, "anim/controllers")) {
    AnimLibrary::Controller(name.substr(std::string("anim/controllers/").size()));
  } else if (InFolder(name, "anim/clips")) {
    AnimLibrary::Clip(name.substr(std::string("anim/clips/").size()));
  } else if (InFolder(name, "settings")) {
    // A settings file the game reads is checked by the code that reads it, any other for its syntax.
    if (auto reader = SettingsReaders().find(name); reader != SettingsReaders().end()) {
      reader->second(res);
    } else {
      ContentErrors parse;
      res.ReadJson(name, parse);
      res.Report(parse);
    }
  } else {
    return false;
  }
  return true;
}

ContentCheckResult CheckAllContent(Resources& res) {
  ContentCheckResult result;
  const fs::path& root = res.ContentDir();
  size_t before = res.Faults().Size();
  ContentErrors rules;
  auto check = [&](const std::string& name) {
    CheckContentFile(res, name, rules);
    ++result.files;
  };

  for (const char* folder : kTemplateFolders)
    for (const auto& name : NamesIn(root, folder)) check(name);
  for (const auto& record : kRecords) check(record.first);
  if (fs::exists(root / (std::string(kCurve) + ".json"))) check(kCurve);
  CheckAchievementPoints(res, rules);
  for (const auto& name : NamesIn(root, "skies")) check(name);
  if (auto catalogue = res.LoadData<EnemyListData>("data/EnemyList"))
    for (size_t i = 0; i < catalogue->enemyList.size(); ++i) {
      const auto& entry = catalogue->enemyList[i];
      if (!entry.enemyTemplate.Empty() && !res.Load(entry.enemyTemplate))
        rules.Add(res.FileName("data/EnemyList"), "enemyList[" + std::to_string(i) + "].enemyTemplate",
                  "the template '" + entry.enemyTemplate.name + "' did not load");
    }
  if (auto shoot = res.LoadData<ShootData>("data/Shoot")) {
    auto needs = [&](const TemplateRef& ref, const std::string& path) {
      if (!ref.Empty() && !res.Load(ref))
        rules.Add(res.FileName("data/Shoot"), path, "the template '" + ref.name + "' did not load");
    };
    needs(shoot->aimTemplate, "aimTemplate");
    needs(shoot->buttonTemplate, "buttonTemplate");
    for (size_t i = 0; i < shoot->guns.size(); ++i) {
      std::string at = "guns[" + std::to_string(i) + "]";
      needs(shoot->guns[i].gunTemplate, at + ".gunTemplate");
      needs(shoot->guns[i].bulletTemplate, at + ".bulletTemplate");
    }
  }
  if (auto endGame = res.LoadData<EndGameData>("data/EndGame")) CheckFinales(res, *endGame, rules);
  for (const auto& name : NamesIn(root, "anim/controllers")) check(name);
  for (const auto& name : NamesIn(root, "anim/clips")) check(name);
  // Settings: each file the game reads, with its reader's rules (a missing one is a fault), then
  // any other file for its syntax, unless a reader has already told of its faults.
  for (const auto& entry : SettingsReaders()) check(entry.first);
  auto named = [&](const std::string& file) {
    const auto& all = res.Faults().Messages();
    return std::any_of(all.begin() + before, all.end(), [&](const std::string& m) { return m.rfind(file + ":", 0) == 0; });
  };
  for (const auto& name : NamesIn(root, "settings")) {
    if (SettingsReaders().count(name)) continue;
    if (named(res.FileName(name))) {
      ++result.files;
      continue;
    }
    check(name);
  }

  res.Report(rules);
  const auto& all = res.Faults().Messages();
  // A record's fault can be found through each scene that names it; report it once.
  for (size_t i = before; i < all.size(); ++i)
    if (std::find(result.messages.begin(), result.messages.end(), all[i]) == result.messages.end())
      result.messages.push_back(all[i]);
  return result;
}

}  // namespace shardshot
