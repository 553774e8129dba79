#pragma once
// What a run did, written as JSON at exit (--report) and as one line on stdout: the levels won
// and lost, one entry per level played ("levels": where, how long, the gun at its win screen), the economy as saved, the shots
// and their banners, the advertisements, the bot's answers, the frames, what the frames cost and the memory. Everything outside "performance" is
// the same on every run of the same seed and input; "performance" is measured on the machine.
// A run whose progress could not be written says so ("progressSaved", "progress not saved").
// Frame costs are play's: a frame that loaded a scene is counted apart ("loads", each level's
// "loadMs"), so a level load does not pass for a slow frame of play; the start-up times count
// from the process's start (ProcessClock).
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/LevelRecords.h"
#include "engine/core/Engine.h"

namespace shardshot {

class PrefsStore;

/// Frame costs in buckets of 0.01 ms (up to 100 ms, anything longer in the last one): the
/// percentiles of any number of frames in a fixed amount of memory.
class FrameCostHistogram {
 public:
  static constexpr double kBucketMs = 0.01;
  static constexpr size_t kBuckets = 10000;

  void Add(double ms);
  /// The cost below which `fraction` of the frames fall (the upper edge of its bucket).
  double Percentile(double fraction) const;
  double Max() const { return _max; }
  uint64_t Count() const { return _count; }

 private:
  std::vector<uint32_t> _buckets = std::vector<uint32_t>(kBuckets, 0);
  uint64_t _count = 0;
  double _max = 0;
};

class RunReport {
 public:
  /// One frame of the run: its cost and whether it loaded a scene; `level`, the level entry it
  /// belongs to (LevelRecords::OpenIndex, -1 before the first level); `endMs`, when it ended
  /// (ProcessClock, before any wait for the frame rate); `levelScene`, whether it showed the
  /// level scene.
  void RecordFrame(const Engine::FrameCost& cost, int level, double endMs, bool levelScene);
  /// A run in a window, whose frames wait for the frame rate the game asked for (none when not
  /// positive): the report gives its frames per second.
  void SetWindowed(int targetFrameRate) {
    _windowed = true;
    _targetFrameRate = targetFrameRate;
  }
  /// A level was won: notes the memory in use at that point.
  void RecordLevelWon();
  /// The report of the run so far, reading the saved counters from `prefs`; `bot` is null
  /// when nobody played automatically.
  nlohmann::json ToJson(const PrefsStore& prefs, const AutoplayBot* bot, int frames, double wallSeconds) const;
  /// The report's "performance": the whole run's figures, then one entry per level of `levels`
  /// (the run's level entries, in order) with its own.
  nlohmann::json PerformanceJson(const std::vector<LevelRecords::Entry>& levels, double wallSeconds) const;
  /// The one-line summary of a report made by ToJson.
  static std::string Summary(const nlohmann::json& report);

  /// The levels played, observed after each frame.
  LevelRecords& Levels() { return _levels; }

  /// The most memory this process has held, in megabytes.
  static double PeakRssMb();
  /// The memory it holds now, in megabytes.
  static double CurrentRssMb();

 private:
  // Loads' costs: how many, the longest and all together.
  struct LoadCosts {
    int count = 0;
    double simulationMaxMs = 0, simulationTotalMs = 0, renderMaxMs = 0, renderTotalMs = 0;
    void Add(const Engine::FrameCost& cost);
  };
  // One level's play frames and its load frames apart.
  struct LevelCosts {
    FrameCostHistogram simulation, render;
    LoadCosts loads;
  };

  // Play frames (no scene loaded in them).
  FrameCostHistogram _simulation;
  FrameCostHistogram _render;
  FrameCostHistogram _frame;     // simulation + render
  FrameCostHistogram _interval;  // from the end of the frame before, waits included
  double _playWallMs = 0;        // the play frames' intervals added up
  LoadCosts _loads;
  std::vector<LevelCosts> _levelCosts;  // by level entry
  double _firstFrameMs = -1, _firstLevelFrameMs = -1, _lastFrameEndMs = -1;
  bool _windowed = false;  // headless frames wait for nothing: no frame rate to give
  int _targetFrameRate = 0;
  std::vector<double> _rssAfterLevel;
  LevelRecords _levels;
};

}  // namespace shardshot
