#pragma once
// What a run did, written as JSON at exit (--report) and as one line on stdout: the levels won
// and lost, one entry per level played ("levels": where, how long, the gun at its win screen), the economy as saved, the shots
// and their banners, the advertisements, the bot's answers, the frames, what the frames cost and the memory. Everything outside "performance" is
// the same on every run of the same seed and input; "performance" is measured on the machine.
// A run whose progress could not be written says so ("progressSaved", "progress not saved").
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/LevelRecords.h"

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
  /// The frame's simulation and render cost.
  void RecordFrame(double simulationMs, double renderMs);
  /// A level was won: notes the memory in use at that point.
  void RecordLevelWon();
  /// The report of the run so far, reading the saved counters from `prefs`; `bot` is null
  /// when nobody played automatically.
  nlohmann::json ToJson(const PrefsStore& prefs, const AutoplayBot* bot, int frames, double wallSeconds) const;
  /// The one-line summary of a report made by ToJson.
  static std::string Summary(const nlohmann::json& report);

  /// The levels played, observed after each frame.
  LevelRecords& Levels() { return _levels; }

  /// The most memory this process has held, in megabytes.
  static double PeakRssMb();
  /// The memory it holds now, in megabytes.
  static double CurrentRssMb();

 private:
  FrameCostHistogram _simulation;
  FrameCostHistogram _render;
  std::vector<double> _rssAfterLevel;
  LevelRecords _levels;
};

}  // namespace shardshot
