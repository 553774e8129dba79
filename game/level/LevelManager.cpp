/*
 * Picks the level to play from saved progress and turns its location into the camera stops and
 * enemy groups. Awake reads the counters, the getters choose between the ordinary and the rewarded
 * list by _rewarded, and GetLevelData caches the location that the two Build functions convert. At
 * the end of a level FinishCurrentLevel moves progress on; NextRewarded must come after it,
 * because it steps "Level" back from the new index and sets the rewarded flag that finishing
 * clears.
 */
#include "game/level/LevelManager.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "game/base/GamePrefs.h"
#include "game/level/LevelData.h"

namespace shardshot {

void LevelManager::Describe(Fields& f) {
  f("levelSettings", levelSettings);
  f("rewardedLevelSettings", rewardedLevelSettings);
}

void LevelManager::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  const std::string at = path.empty() ? "" : path + ".";
  if (levelSettings.empty()) errors.Add(file, at + "levelSettings", "no ordinary levels");
  if (rewardedLevelSettings.size() < 3)
    errors.Add(file, at + "rewardedLevelSettings",
               "the rewarded levels number " + std::to_string(rewardedLevelSettings.size()) + "; at least 3 are needed");
  auto* res = Resources::CurrentOrNull();
  // Both lists follow the same rules. Without a current Resources only empty references can be
  // reported; loading a location and looking for its LevelData are skipped.
  auto checkList = [&](const std::vector<LevelSettings>& list, const std::string& name) {
    for (size_t i = 0; i < list.size(); ++i) {
      const TemplateRef& location = list[i].locationTemplate;
      std::string where = at + name + "[" + std::to_string(i) + "].locationTemplate";
      if (location.Empty()) {
        errors.Add(file, where, "no location template");
      } else if (res) {
        auto t = res->Load(location);
        if (!t) errors.Add(file, where, "the location '" + location.name + "' did not load");
        else if (!t->FindComponent(LevelData::kTypeName))
          errors.Add(file, where, "the location '" + location.name + "' has no LevelData on its root");
      }
    }
  };
  checkList(levelSettings, "levelSettings");
  checkList(rewardedLevelSettings, "rewardedLevelSettings");
}

void LevelManager::Awake() {
  Instance();  // this scene's instance is the one placed in it
  PrefsStore& prefs = GamePrefs();
  // Must be set before the ValidLevelIndex call below, which accepts -1 only when _rewarded is
  // true.
  _rewarded = prefs.GetInt(RewardedLevelKey) == 1;
  _maxLevelIndex = static_cast<int>(levelSettings.size());
  _levelIndex = ValidLevelIndex(prefs.GetInt(LevelKey));
}

int LevelManager::ValidLevelIndex(int stored) const {
  // During a rewarded level "Level" holds the due level minus one, so -1 is fine then.
  int lowest = _rewarded ? -1 : 0;
  // With 10 levels this accepts 0 to 9, and -1 too in a rewarded level. The size is cast to int so
  // that -1 is compared as a signed number.
  if (stored >= lowest && stored < static_cast<int>(levelSettings.size())) return stored;
  if (!_reportedBadLevel)
    Log::Error("Saved progress: \"{}\" is {}, but there are {} levels; playing the first level", LevelKey, stored,
               levelSettings.size());
  _reportedBadLevel = true;
  return 0;
}

size_t LevelManager::RewardedEntry() const {
  // Read afresh on each call, so once NextRewarded has run, the name and location of a rewarded
  // level are those of the next one. The saved number counts from 1: 2 gives entry 1.
  int n = GamePrefs().GetInt(RewardedNumberKey);
  if (n == 0) return 0;
  if (n < 1 || n > static_cast<int>(rewardedLevelSettings.size())) {
    if (!_reportedBadRewarded)
      Log::Error("Saved progress: \"{}\" is {}, but there are {} rewarded levels; playing the first one",
                 RewardedNumberKey, n, rewardedLevelSettings.size());
    _reportedBadRewarded = true;
    return 0;
  }
  return static_cast<size_t>(n - 1);
}

std::string LevelManager::GetLevelName() const {
  // A rewarded level keeps "Level" one below the due level, which may be -1: name it instead.
  if (_rewarded) return rewardedLevelSettings.at(RewardedEntry()).levelName;
  return levelSettings.at(static_cast<size_t>(_levelIndex)).levelName;
}

int LevelManager::GetFakeLevelName() const { return GamePrefs().GetInt(FakeLevelKey); }

TemplateRef LevelManager::GetLocationTemplate() const {
  if (_rewarded) return rewardedLevelSettings.at(RewardedEntry()).GetLocationTemplate();
  return levelSettings.at(static_cast<size_t>(_levelIndex)).GetLocationTemplate();
}

std::shared_ptr<LevelData> LevelManager::ReadLevelData(const TemplateRef& location) {
  auto t = Resources::Current().Load(location);
  if (!t) throw std::runtime_error("the location '" + location.name + "' did not load");
  auto level = t->ReadComponent<LevelData>();
  if (!level) throw std::runtime_error("the location '" + location.name + "' has no LevelData");
  return level;
}

CameraData LevelManager::BuildCameraData(const LevelData& level) {
  CameraData data;
  data.cameraSpeed = 8.0f;
  for (size_t i = 0; i < level.pathPoints.size(); ++i) {
    const auto& p = level.pathPoints[i];
    Vec3 euler = math::EulerAngles(p.rotation);
    if (p.actionState == CameraData::ActionState::Fight || p.actionState == CameraData::ActionState::Bonus) {
      // Makes one stop per kill, all at the same place. A Bonus point with 3 kills at path index 2
      // becomes Bonus, Fight, Fight, each with index 2, so the bonus state is entered once. An
      // enemyCount of 0 adds no stop.
      for (int k = 0; k < p.enemyCount; ++k)
        data.cameraPoints.push_back(
            {p.position, euler, k == 0 ? p.actionState : CameraData::ActionState::Fight, static_cast<int>(i)});
    } else {
      // The first path point also has index 0, so a reader must test actionState before trusting
      // the index.
      data.cameraPoints.push_back({p.position, euler, p.actionState, 0});
    }
  }
  return data;
}

EnemyData LevelManager::BuildEnemyData(const LevelData& level) {
  auto catalogue = Resources::Current().Load(level.enemyListData);
  if (!catalogue) throw std::runtime_error("the enemy catalogue '" + level.enemyListData.name + "' did not load");
  EnemyData data;
  for (const auto& group : level.enemyPoints) {
    EnemyData::EnemyPoint point;
    // An authored y of 2 and an addHeight of 1.5 put the enemy at 3.5. GetHeight throws for a type
    // the catalogue lacks, which abandons the whole build. The object reference starts empty.
    for (const auto& e : group.enemyList)
      point.transformData.emplace_back(e.position + Vec3(0, 1, 0) * catalogue->GetHeight(e.enemyType),
                                       math::EulerAngles(e.rotation), Ref<SceneObject>(),
                                       e.specificType == LevelData::SpecificType::Bonus, e.enemyType);
    data.enemyPoints.push_back(std::move(point));
  }
  return data;
}

const LevelData& LevelManager::GetLevelData() const {
  const TemplateRef location = GetLocationTemplate();
  // A changed location name replaces the cached data and can destroy the old one, so callers
  // should not hold the returned reference across another call. If reading throws, the previous
  // cache is left as it was.
  if (!_levelData || _levelDataLocation != location.name) {
    _levelData = ReadLevelData(location);
    _levelDataLocation = location.name;
    Log::Info("Location '{}': {} path points, {} enemy groups", location.name, _levelData->pathPoints.size(),
              _levelData->enemyPoints.size());
  }
  return *_levelData;
}

CameraData LevelManager::GetCameraData() const { return BuildCameraData(GetLevelData()); }

EnemyData LevelManager::GetEnemyData() const { return BuildEnemyData(GetLevelData()); }

void LevelManager::FinishCurrentLevel() {
  PrefsStore& prefs = GamePrefs();
  prefs.SetInt(RewardedLevelKey, 0);
  // Uses _rewarded as Awake set it, not the flag just cleared in prefs, so a stored -1 is still
  // accepted here.
  _levelIndex = ValidLevelIndex(prefs.GetInt(LevelKey));
  // Counts ordinary levels only and does not wrap, unlike "Level".
  if (!_rewarded) prefs.SetInt(FakeLevelKey, prefs.GetInt(FakeLevelKey) + 1);
  // With 10 levels, finishing index 9 gives 0. After a rewarded level the stored -1 becomes 0, the
  // level that was due.
  _levelIndex = _levelIndex + 1 == _maxLevelIndex ? 0 : _levelIndex + 1;
  prefs.SetInt(LevelKey, _levelIndex);
}

void LevelManager::NextRewarded() {
  PrefsStore& prefs = GamePrefs();
  // Finishing the rewarded level adds one again. If level 4 is due, 3 is stored now and finishing
  // brings back 4.
  prefs.SetInt(LevelKey, _levelIndex - 1);
  int n = prefs.GetInt(RewardedNumberKey);
  // The number cycles 1, 2, 3, 1 whatever the list's length, hence the minimum of three rewarded
  // levels; a value outside 0 to 2 restarts at 1.
  prefs.SetInt(RewardedNumberKey, n >= 0 && n < 3 ? n + 1 : 1);
  prefs.SetInt(RewardedLevelKey, 1);
}

void LevelManager::OnApplicationQuit() {
  // Being static, this can run when no engine or prefs store exists; nothing is written then.
  if (auto* engine = Engine::CurrentOrNull(); engine && engine->Prefs()) engine->Prefs()->SetInt(RewardedLevelKey, 0);
}

}  // namespace shardshot
