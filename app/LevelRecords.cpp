/*
 * Turns the run's ever-growing counters into one entry per level. Observe keeps the counter values
 * from the moment a level loads and later subtracts them, so an entry holds only what happened in
 * its own level. It has to run after each frame with a rising frame count, because wins and losses
 * are found by comparing the totals with those of the previous call. Entries closes the last entry
 * on a copy, and ToJson writes such a list out.
 */
#include "app/LevelRecords.h"

#include <cmath>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/enemies/CreateEnemySystem.h"
#include "game/enemies/EnemyUc.h"
#include "game/level/LevelManager.h"
#include "game/level/ShowEnvironmentUc.h"
#include "game/player/GunSystem.h"
#include "game/services/PlayStats.h"
#include "game/startup/EcsStartup.h"

namespace shardshot {

namespace {
// Seconds in the report are frame counts divided by this rate, so they measure game time and not
// the clock.
constexpr double kFramesPerSecond = 60;

// Where `location` stands in `list`, or -1.
int IndexIn(const std::vector<LevelManager::LevelSettings>& list, const std::string& location) {
  // The first match wins: a location listed twice gives the lower index.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].locationTemplate.name == location) return static_cast<int>(i);
  return -1;
}

// The scenery the level scene switched on for the level: the variant by level index, or the
// bonus levels' own.
std::string LandOf(const Engine& engine, const LevelManager& level) {
  const auto* environment = engine.FindObjectOfType<ShowEnvironmentUc>(true);
  if (!environment) return "";
  if (level.IsRewardedLevel()) return environment->daemonEnvironment.name;
  const int variant = ShowEnvironmentUc::VariantForLevel(level.GetLevelIndex());
  // The variant indexes a vector, so both ends are checked; a level without a matching variant
  // gets an empty land.
  if (variant < 0 || variant >= static_cast<int>(environment->environmentObjects.size())) return "";
  return environment->environmentObjects[static_cast<size_t>(variant)].name;
}

// The level's enemies alive now: spawned from the pool (so on in the scene) and not yet dead.
int LivingEnemies(const EcsStartup* ecs) {
  const CreateEnemySystem* enemies = ecs ? ecs->GetCreateEnemySystem() : nullptr;
  if (!enemies) return 0;
  int living = 0;
  for (const Ref<EnemyUc>& ref : enemies->PooledEnemies()) {
    const EnemyUc* enemy = ref.Get();
    if (enemy && enemy->Object().ActiveInHierarchy() && !enemy->GetDead()) ++living;
  }
  return living;
}
}  // namespace

void LevelRecords::Observe(const Engine& engine, const PlayStats& stats, int frameCount) {
  // The handle is stored even when the new scene has no LevelManager; the last entry then stays
  // open and goes on collecting frames.
  if (engine.SceneHandle() != _scene) {
    _scene = engine.SceneHandle();
    _ecs = MakeRef(engine.FindObjectOfType<EcsStartup>(true));
    if (const auto* level = engine.FindObjectOfType<LevelManager>(true)) {
      Entry entry;
      entry.location = level->GetLocationTemplate().name;
      entry.rewarded = level->IsRewardedLevel();
      entry.levelName = level->GetLevelName();
      entry.levelNumber = level->GetFakeLevelName() + 1;
      entry.levelIndex = IndexIn(entry.rewarded ? level->rewardedLevelSettings : level->levelSettings, entry.location);
      entry.land = LandOf(engine, *level);
      entry.startFrame = frameCount;
      // Points into the vector, so it must not be used after the push_back below, which can move
      // the entries.
      Entry* open = _entries.empty() ? nullptr : &_entries.back();
      // A replay of a level not yet won goes on in its entry.
      const bool replay = open && !open->won && open->location == entry.location && open->rewarded == entry.rewarded;
      if (replay) {
        // Only the kill baseline moves; the start frame and ad baseline stay, so the entry's time
        // covers the lost attempts too. With a baseline of 10, a loss at 14 kills and a win at 20,
        // the entry reports 6 enemies, not 10.
        _killsAtStart = stats.enemiesKilled;  // the attempt that wins counts the level's enemies
      } else {
        if (open) {
          if (open->won) {
            // The win already fixed this entry's frames and ad frames, so only the time since then
            // is filled in.
            open->framesAfterWin = frameCount - _winFrame;
          } else {
            open->frames = frameCount - open->startFrame;
            open->adFrames = stats.adFrames - _adFramesAtStart;
          }
          open->enemies = stats.enemiesKilled - _killsAtStart;
        }
        _killsAtStart = stats.enemiesKilled;
        _adFramesAtStart = stats.adFrames;
        _entries.push_back(std::move(entry));
      }
    }
  }
  // Kept for Entries, which is not handed the stats.
  _kills = stats.enemiesKilled;
  _adFrames = stats.adFrames;
  if (_entries.empty()) {
    // Totals are taken over even without an entry, or the first level would be credited with
    // earlier wins and losses.
    _wins = stats.levelsWon;
    _losses = stats.levelsLost;
    return;
  }
  Entry& open = _entries.back();
  const int living = LivingEnemies(_ecs.Get());
  const GunSystem* guns = _ecs ? _ecs->GetGunSystem() : nullptr;
  _fighting = living > 0 && guns && guns->GameStarted();
  if (const PhysicsWorld* physics = PhysicsWorld::Of(engine))
    open.maxAwakeBodies = std::max(open.maxAwakeBodies, static_cast<int>(physics->AwakeBodyCount()));
  open.maxLivingEnemies = std::max(open.maxLivingEnemies, living);
  if (stats.levelsLost != _losses) open.losses += stats.levelsLost - _losses;
  // Only the first win closes an entry; a later rise of the total leaves its times as they are.
  if (stats.levelsWon != _wins && !open.won) {
    open.won = true;
    open.frames = frameCount - open.startFrame;
    open.adFrames = stats.adFrames - _adFramesAtStart;
    open.enemies = stats.enemiesKilled - _killsAtStart;
    open.gun = stats.levelGuns.empty() ? "" : stats.levelGuns.back();
    _winFrame = frameCount;
  }
  _wins = stats.levelsWon;
  _losses = stats.levelsLost;
}

std::vector<LevelRecords::Entry> LevelRecords::Entries(int frameCount) const {
  std::vector<Entry> entries = _entries;
  if (entries.empty()) return entries;
  Entry& open = entries.back();
  if (open.won) {
    open.framesAfterWin = frameCount - _winFrame;
  } else {
    open.frames = frameCount - open.startFrame;
    open.adFrames = _adFrames - _adFramesAtStart;
    open.enemies = _kills - _killsAtStart;
    // Dropping the last entry leaves the indexes of the others unchanged, so costs recorded by
    // index still match.
    if (open.frames == 0) entries.pop_back();
  }
  return entries;
}

nlohmann::json LevelRecords::ToJson(const std::vector<Entry>& entries) {
  nlohmann::json list = nlohmann::json::array();
  // For 1234 frames of which 300 were ads, seconds is 20.57 and playSeconds is 934 / 60 = 15.57.
  // The gun is null until a win sets it.
  for (const Entry& e : entries)
    list.push_back({{"location", e.location},
                    {"levelName", e.levelName},
                    {"levelNumber", e.levelNumber},
                    {"levelIndex", e.levelIndex},
                    {"land", e.land},
                    {"rewarded", e.rewarded},
                    {"won", e.won},
                    {"losses", e.losses},
                    {"enemies", e.enemies},
                    {"gun", e.won ? nlohmann::json(e.gun) : nlohmann::json(nullptr)},
                    {"startFrame", e.startFrame},
                    {"frames", e.frames},
                    {"seconds", std::round(e.frames / kFramesPerSecond * 100.0) / 100.0},
                    {"adFrames", e.adFrames},
                    {"playSeconds", std::round((e.frames - e.adFrames) / kFramesPerSecond * 100.0) / 100.0},
                    {"framesAfterWin", e.framesAfterWin},
                    {"maxAwakeBodies", e.maxAwakeBodies},
                    {"maxLivingEnemies", e.maxLivingEnemies}});
  return list;
}

}  // namespace shardshot
