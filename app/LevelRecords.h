#pragma once
// The run report's level entries: one for each level the run played, won or left, in order,
// with where it was (location, name, HUD number, index, land), how it went (won, lose screens,
// enemies killed, the gun at the win screen) and how long it took in frames, with the frames an
// advertisement covered left out of its play time, and how busy it got (the most bodies awake in
// the physics world, the most enemies alive at once). A replay after a loss reloads the level
// scene but stays in the same entry.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace shardshot {

class Engine;
class EcsStartup;
struct PlayStats;

class LevelRecords {
 public:
  struct Entry {
    std::string location;   // the location template, "locations/Location07"
    std::string levelName;
    int levelNumber = 0;    // the number the HUD shows: ordinary levels completed + 1
    int levelIndex = 0;     // in the ordinary list, or in the bonus list for a bonus level
    std::string land;       // the scenery it plays in (Meadow, Autumn, Desert, Snow, Daemon)
    bool rewarded = false;  // a bonus level
    bool won = false;
    int losses = 0;         // lose screens opened in it
    int enemies = 0;        // enemies killed in it (in its last attempt, when it was replayed)
    std::string gun;        // the gun in hand at its win screen
    int startFrame = 0;     // the run's frame count when it loaded
    int frames = 0;         // from its load to its win screen (or to the next load or the run's end)
    int adFrames = 0;       // of those, frames an advertisement covered the screen: not play
    int framesAfterWin = 0; // from its win screen to the next level's load (or the run's end)
    int maxAwakeBodies = 0;   // the most rigid bodies awake in the physics world after any of its frames
    int maxLivingEnemies = 0; // the most of its enemies alive at once
  };

  /// After each frame of the run, `frameCount` frames so far: opens an entry when a level scene
  /// has loaded and notes the lose and win screens the frame opened.
  void Observe(const Engine& engine, const PlayStats& stats, int frameCount);
  /// The entries with the open one closed at `frameCount`; a level loaded on the run's last
  /// frame was never played and has none.
  std::vector<Entry> Entries(int frameCount) const;
  /// The entry the last observed frame belongs to (the open one), or -1 before the first level.
  int OpenIndex() const { return static_cast<int>(_entries.size()) - 1; }
  /// Whether a fight was under way after the last observed frame: play started and enemies alive.
  bool Fighting() const { return _fighting; }
  /// The entries as the report writes them.
  static nlohmann::json ToJson(const std::vector<Entry>& entries);

 private:
  std::vector<Entry> _entries;
  int _scene = -1;
  bool _fighting = false;
  Ref<EcsStartup> _ecs;  // the level scene's, which holds its enemy list
  int _wins = 0, _losses = 0, _kills = 0, _killsAtStart = 0, _winFrame = 0, _adFramesAtStart = 0, _adFrames = 0;
};

}  // namespace shardshot
