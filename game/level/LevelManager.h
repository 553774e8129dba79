#pragma once
// Which level this load of the level scene plays, the level counters in saved progress, and the
// per-level records built from the chosen location's path and groups.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "game/level/CameraData.h"
#include "game/level/EnemyData.h"
#include "game/base/Singleton.h"
#include "game/base/StoredKeys.h"

namespace shardshot {

class LevelData;
class Template;

class LevelManager : public SingletonDestroy<LevelManager> {
  SHARDSHOT_COMPONENT(LevelManager)
 public:
  static constexpr std::string_view LevelKey = StoredKeys::Level;
  static constexpr std::string_view RewardedLevelKey = StoredKeys::RewardedLevel;
  static constexpr std::string_view RewardedNumberKey = StoredKeys::RewardedNumber;
  static constexpr std::string_view FakeLevelKey = StoredKeys::FakeLevel;

  struct LevelSettings {
    std::string levelName;
    TemplateRef locationTemplate;
    TemplateRef GetLocationTemplate() const { return locationTemplate; }
    void Describe(Fields& f) {
      f("levelName", levelName);
      f("locationTemplate", locationTemplate);
    }
  };

  std::vector<LevelSettings> levelSettings;          // ordinary levels in playing order
  std::vector<LevelSettings> rewardedLevelSettings;  // bonus levels, at least three
  int _levelIndex = 0;
  int _maxLevelIndex = 0;
  bool _rewarded = false;

  void Describe(Fields& f) override;
  /// At least one ordinary level, at least three rewarded ones, and a template for each.
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  void Awake() override;

  int GetLevelIndex() const { return _levelIndex; }
  bool IsRewardedLevel() const { return _rewarded; }
  std::string GetLevelName() const;
  /// Ordinary levels completed so far (the HUD shows it plus one).
  int GetFakeLevelName() const;
  /// The location of the level being played.
  TemplateRef GetLocationTemplate() const;
  /// A new copy of the rig's stops, built from the location's path.
  CameraData GetCameraData() const;
  /// A new copy of the enemy groups, built from the location's groups.
  EnemyData GetEnemyData() const;
  /// The path and groups of the location being played, read from its template on the first
  /// call of the level and kept for the rest of it; throws as ReadLevelData does.
  const LevelData& GetLevelData() const;
  /// Records the current level as completed and moves "Level" on, wrapping to the first.
  void FinishCurrentLevel();
  /// Makes the next load play the next rewarded level.
  void NextRewarded();
  /// Called when the game quits: an interrupted rewarded level is not resumed.
  static void OnApplicationQuit();

  /// The path and groups of a location template; throws std::runtime_error naming the
  /// template when it cannot be loaded or has no LevelData.
  static std::shared_ptr<LevelData> ReadLevelData(const TemplateRef& location);
  /// The records of one location, as the level start builds them.
  static CameraData BuildCameraData(const LevelData& level);
  static EnemyData BuildEnemyData(const LevelData& level);

 private:
  // The saved level index, or 0 (with one logged fault) when it names no level of the list.
  // While a rewarded level plays, -1 (the first level is due next) is in range.
  int ValidLevelIndex(int stored) const;
  // The rewarded list entry for the saved number (0 and 1 both give the first).
  size_t RewardedEntry() const;
  mutable bool _reportedBadLevel = false;
  mutable bool _reportedBadRewarded = false;
  // The location read by GetLevelData, and its name: the rewarded number may move on mid-level.
  mutable std::shared_ptr<const LevelData> _levelData;
  mutable std::string _levelDataLocation;
};

}  // namespace shardshot
