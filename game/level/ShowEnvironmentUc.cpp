/*
 * Picks the scenery and sky for the current level and switches them on at Start. The level
 * manager's rewarded flag decides first; otherwise the level index is mapped to a variant, whose
 * scenery object is activated and whose sky replaces the render settings. ChosenEnvironment makes
 * the same choice without switching anything on.
 */
#include "game/level/ShowEnvironmentUc.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "game/level/LevelManager.h"

namespace shardshot {

void ShowEnvironmentUc::Describe(Fields& f) {
  f("environmentObjects", environmentObjects);
  f("daemonEnvironment", daemonEnvironment);
}

void ShowEnvironmentUc::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  const std::string at = path.empty() ? "" : path + ".";
  // VariantForLevel gives 0 to 3, and ActivateEnvironment throws when the list is too short for
  // the variant asked.
  if (environmentObjects.size() < 4)
    errors.Add(file, at + "environmentObjects",
               "there are " + std::to_string(environmentObjects.size()) + " variants; levels need 4");
  auto checkSky = [&](const LevelStruct& s, const std::string& where) {
    if (s.skyboxMaterial.empty()) return;
    // With no current Resources the load is not tried, and the check reports nothing about the
    // sky.
    if (auto* res = Resources::CurrentOrNull(); res && !res->LoadData<RenderSettings>(s.skyboxMaterial))
      errors.Add(file, at + where + ".skyboxMaterial", "the sky '" + s.skyboxMaterial + "' did not load");
  };
  auto checkPuff = [&](const LevelStruct& s, const std::string& where) {
    if (s.missPuffTemplate.Empty()) return;
    if (auto* res = Resources::CurrentOrNull(); res && !res->Load(s.missPuffTemplate))
      errors.Add(file, at + where + ".missPuffTemplate", "the template '" + s.missPuffTemplate.name + "' did not load");
  };
  for (size_t i = 0; i < environmentObjects.size(); ++i) {
    checkSky(environmentObjects[i], "environmentObjects[" + std::to_string(i) + "]");
    checkPuff(environmentObjects[i], "environmentObjects[" + std::to_string(i) + "]");
  }
  checkSky(daemonEnvironment, "daemonEnvironment");
  checkPuff(daemonEnvironment, "daemonEnvironment");
}

int ShowEnvironmentUc::VariantForLevel(int levelIndex) {
  // The tests run upwards, so each needs only its upper bound: level 24 fails the first and gives
  // 1. A negative index also gives 0.
  if (levelIndex <= 9) return 0;
  if (levelIndex <= 24) return 1;
  if (levelIndex <= 39) return 2;
  if (levelIndex <= 54) return 3;
  return -1;
}

const ShowEnvironmentUc::LevelStruct* ShowEnvironmentUc::ChosenEnvironment() const {
  const LevelManager& level = LevelManager::Instance();
  if (level._rewarded) return &daemonEnvironment;
  const int variant = VariantForLevel(level._levelIndex);
  // A list too short for the variant gives null here, where Start would throw.
  if (variant < 0 || static_cast<size_t>(variant) >= environmentObjects.size()) return nullptr;
  return &environmentObjects[static_cast<size_t>(variant)];
}

void ShowEnvironmentUc::Start() {
  LevelManager& level = LevelManager::Instance();
  if (level._rewarded) {
    if (daemonEnvironment.locationObject) daemonEnvironment.locationObject->SetActive(true);
    ApplySky(daemonEnvironment.skyboxMaterial);  // even when empty
    return;
  }
  int variant = VariantForLevel(level._levelIndex);
  if (variant >= 0) ActivateEnvironment(variant);
}

void ShowEnvironmentUc::ActivateEnvironment(int index) {
  LevelStruct& variant = environmentObjects.at(static_cast<size_t>(index));
  if (variant.locationObject) variant.locationObject->SetActive(true);
  // An ordinary variant without a sky keeps the render settings already in force; a rewarded level
  // without one resets them to the defaults.
  if (!variant.skyboxMaterial.empty()) ApplySky(variant.skyboxMaterial);
}

void ShowEnvironmentUc::ApplySky(const std::string& sky) {
  _appliedSky = sky;
  auto* render = Object().GetEngine().GetModule<RenderModule>();
  if (!render) return;
  if (sky.empty()) {
    render->Settings() = RenderSettings{};
    return;
  }
  // A sky that does not load leaves the settings as they were.
  if (auto settings = Resources::Current().LoadData<RenderSettings>(sky)) render->Settings() = *settings;
}

}  // namespace shardshot
