#include "app/GameRun.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string_view>
#include <thread>

#include "app/AppDisplay.h"
#include "app/AppOptions.h"
#include "app/AutoplayBot.h"
#include "app/GameSetup.h"
#include "app/RunReport.h"
#include "app/StartLevel.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/ProcessClock.h"
#include "engine/core/Resources.h"
#include "engine/device/DeviceModule.h"
#include "game/level/LevelManager.h"
#include "game/services/PlayStats.h"

namespace shardshot {

namespace {
// Game seconds the bot may play without any level ending before the run is called stuck.
constexpr float kStuckSeconds = 600;
// After the last level asked for is won, game seconds to wait for the next level to load (the
// win screen pays and moves on) before stopping anyway.
constexpr float kSettleSeconds = 120;
// The build scene the levels are played in (the run opens on "Preload").
constexpr std::string_view kLevelScene = "Level";

bool WriteReport(const std::string& path, const nlohmann::json& report) {
  std::ofstream out(path);
  out << report.dump(2) << "\n";
  out.close();
  if (!out) {
    Log::Error("shardshot: the report could not be written to '{}'", path);
    return false;
  }
  return true;
}
}  // namespace

int RunGame(const AppOptions& options, Resources& resources, const std::string& prefsPath) {
  const auto wallStart = std::chrono::steady_clock::now();
  std::shared_ptr<AutoplayBot> bot;
  std::optional<AutoplaySettings> settings;
  if (options.autoplay) {
    settings = LoadAutoplaySettings(resources, options.botSettingsPath);
    if (!settings) return kRunFailed;
  }

  PrefsStore prefs(prefsPath);  // before the engine, which flushes it when it shuts down
  std::unique_ptr<Clock> clock;
  if (options.headless)
    clock = std::make_unique<SimulatedClock>(options.date.value_or(SimulatedClock::kDefaultStart));
  else
    clock = std::make_unique<RealClock>();
  Engine engine(std::move(clock));
  engine.GetRandom().Seed(options.seed);
  engine.SetPrefs(&prefs);
  if (options.level > 0) {
    // Before the level scene first loads: its managers read the counters as they wake.
    if (auto refusal = StartAtLevel(options.level, resources, prefs)) {
      Log::Error("shardshot: {}", *refusal);
      return kRunFailed;
    }
  }
  // --levels all: the "FakeLevel" the run ends at, once the rest of the list is won.
  int lastFakeLevel = 0;
  if (options.allLevels) {
    std::string error;
    const std::optional<int> count = OrdinaryLevelCount(resources, error);
    if (!count) {
      Log::Error("shardshot: --levels all: {}", error);
      return kRunFailed;
    }
    // The level due: a bonus level keeps "Level" one below it; a saved level beyond the list
    // plays the first.
    int due = prefs.GetInt(LevelManager::LevelKey) + (prefs.GetInt(LevelManager::RewardedLevelKey) == 1 ? 1 : 0);
    if (due < 0 || due >= *count) due = 0;
    lastFakeLevel = prefs.GetInt(LevelManager::FakeLevelKey) + *count - due;
  }
  AppDisplay display;
  if (!StartGame(engine, options, display, resources)) return kRunFailed;
  if (settings) {
    bot = std::make_shared<AutoplayBot>(engine, *settings);
    engine.GetModule<DeviceModule>()->AddPointerSource(bot);
  }

  RunReport report;
  PlayStats::Current() = {};  // a run counts from nothing, even the second one in a process
  const PlayStats& stats = PlayStats::Current();
  auto& time = engine.GetTime();
  int wins = stats.levelsWon;
  int endings = 0;
  float lastEnding = 0;   // unscaled game time of the last level ending
  int sceneAtLastWin = -1;
  float lastWinTime = 0;
  RunStatus status = kRunOk;
  while (!engine.QuitRequested() && (options.frames < 0 || time.frameCount < options.frames)) {
    // With --levels all, a bonus level the last win screen opened is played too.
    const bool listWon = options.allLevels && prefs.GetInt(LevelManager::FakeLevelKey) >= lastFakeLevel &&
                         prefs.GetInt(LevelManager::RewardedLevelKey) != 1;
    if (((options.levels >= 0 && stats.levelsWon >= options.levels) || listWon) &&
        (options.levels == 0 || engine.SceneHandle() != sceneAtLastWin || time.unscaledTime - lastWinTime > kSettleSeconds))
      break;  // the last level asked for is won, paid and the next one is loaded
    engine.Step();
    const double frameEndMs = ProcessClock::MsSinceStart();
    report.Levels().Observe(engine, stats, time.frameCount);
    report.RecordFrame(engine.LastFrameCost(), report.Levels().OpenIndex(), frameEndMs,
                       engine.ActiveSceneName() == kLevelScene);
    if (stats.levelsWon != wins) {
      wins = stats.levelsWon;
      sceneAtLastWin = engine.SceneHandle();
      lastWinTime = time.unscaledTime;
      report.RecordLevelWon();
      if (bot)
        Log::Info("autoplay: level won ({} so far, \"{}\" {})", wins, LevelManager::FakeLevelKey,
                  prefs.GetInt(LevelManager::FakeLevelKey));
    }
    if (const int now = stats.levelsWon + stats.levelsLost + stats.hostageScreens; now != endings) {
      endings = now;
      lastEnding = time.unscaledTime;
    }
    if (bot && time.unscaledTime - lastEnding > kStuckSeconds) {
      Log::Error("autoplay: no level ended in {} s of play; stopping", kStuckSeconds);
      status = kRunStuck;
      break;
    }
    if (!options.headless && time.targetFrameRate > 0) {
      // Hold the frame rate the game asked for; the simulated clock needs no waiting.
      double frameEnd = time.frameCount / static_cast<double>(time.targetFrameRate);
      double now = engine.GetClock().Now();
      if (frameEnd > now) std::this_thread::sleep_for(std::chrono::duration<double>(frameEnd - now));
    }
  }

  LevelManager::OnApplicationQuit();
  prefs.Flush();  // so the report says whether this run's progress reached the disk
  bool written = display.WriteScreenshot(options);
  const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (!options.headless) report.SetWindowed(time.targetFrameRate);  // set by the level as it starts
  nlohmann::json summary = report.ToJson(prefs, bot.get(), time.frameCount, wallSeconds);
  if (options.autoplay || !options.reportPath.empty()) {
    std::printf("%s\n", RunReport::Summary(summary).c_str());
  } else {
    std::printf("shardshot: %d frames of scene '%s' (%zu objects), %.2f s of game time, seed %llu\n",
                time.frameCount, engine.ActiveSceneName().c_str(), engine.ObjectCount(), time.time, options.seed);
  }
  if (!options.reportPath.empty()) written = WriteReport(options.reportPath, summary) && written;
  std::fflush(stdout);
  engine.Shutdown();
  if (status != kRunOk) return status;
  return written ? kRunOk : kRunFailed;
}

}  // namespace shardshot
