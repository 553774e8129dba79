#include "app/GameRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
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

// What the frames keep between them: the levels counted so far and when they ended.
struct GameRun::State {
  std::chrono::steady_clock::time_point wallStart = std::chrono::steady_clock::now();
  int lastFakeLevel = 0;  // --levels all: the "FakeLevel" the run ends at
  int wins = 0;
  int endings = 0;
  float lastEnding = 0;  // unscaled game time of the last level ending
  int sceneAtLastWin = -1;
  float lastWinTime = 0;
  RunStatus status = kRunOk;
};

GameRun::GameRun(const AppOptions& options, Resources& resources, const std::string& prefsPath)
    : _options(options), _resources(resources), _prefsPath(prefsPath), _display(std::make_unique<AppDisplay>()), _report(std::make_unique<RunReport>()),
      _state(std::make_unique<State>()) {}

GameRun::~GameRun() = default;

bool GameRun::Start(const BotPointerRoute& route) {
  std::optional<AutoplaySettings> settings;
  if (_options.autoplay) {
    settings = LoadAutoplaySettings(_resources, _options.botSettingsPath);
    if (!settings) return false;
  }
  _prefs = std::make_unique<PrefsStore>(_prefsPath);
  std::unique_ptr<Clock> clock;
  if (_options.headless)
    clock = std::make_unique<SimulatedClock>(_options.date.value_or(SimulatedClock::kDefaultStart));
  else
    clock = std::make_unique<RealClock>();
  _engine = std::make_unique<Engine>(std::move(clock));
  Engine& engine = *_engine;
  PrefsStore& prefs = *_prefs;
  engine.GetRandom().Seed(_options.seed);
  engine.SetPrefs(&prefs);
  if (_options.level > 0) {
    // Before the level scene first loads: its managers read the counters as they wake.
    if (auto refusal = StartAtLevel(_options.level, _resources, prefs)) {
      Log::Error("shardshot: {}", *refusal);
      return false;
    }
  }
  if (_options.allLevels) {
    std::string error;
    const std::optional<int> count = OrdinaryLevelCount(_resources, error);
    if (!count) {
      Log::Error("shardshot: --levels all: {}", error);
      return false;
    }
    // The level due: a bonus level keeps "Level" one below it; a saved level beyond the list
    // plays the first.
    int due = prefs.GetInt(LevelManager::LevelKey) + (prefs.GetInt(LevelManager::RewardedLevelKey) == 1 ? 1 : 0);
    if (due < 0 || due >= *count) due = 0;
    _state->lastFakeLevel = prefs.GetInt(LevelManager::FakeLevelKey) + *count - due;
  }
  if (!StartGame(engine, _options, *_display, _resources)) return false;
  if (settings) {
    _bot = std::make_shared<AutoplayBot>(engine, *settings);
    engine.GetModule<DeviceModule>()->AddPointerSource(route ? route(_bot) : _bot);
  }
  PlayStats::Current() = {};  // a run counts from nothing, even the second one in a process
  _state->wins = PlayStats::Current().levelsWon;
  return true;
}

bool GameRun::Frame() {
  Engine& engine = *_engine;
  PrefsStore& prefs = *_prefs;
  State& run = *_state;
  const PlayStats& stats = PlayStats::Current();
  auto& time = engine.GetTime();
  if (engine.QuitRequested() || (_options.frames >= 0 && time.frameCount >= _options.frames)) return false;
  // With --levels all, a bonus level the last win screen opened is played too.
  const bool listWon = _options.allLevels && prefs.GetInt(LevelManager::FakeLevelKey) >= run.lastFakeLevel &&
                       prefs.GetInt(LevelManager::RewardedLevelKey) != 1;
  if (((_options.levels >= 0 && stats.levelsWon >= _options.levels) || listWon) &&
      (_options.levels == 0 || engine.SceneHandle() != run.sceneAtLastWin ||
       time.unscaledTime - run.lastWinTime > kSettleSeconds))
    return false;  // the last level asked for is won, paid and the next one is loaded
  engine.Step();
  const double frameEndMs = ProcessClock::MsSinceStart();
  _report->Levels().Observe(engine, stats, time.frameCount);
  _report->RecordFrame(engine.LastFrameCost(), _report->Levels().OpenIndex(), frameEndMs,
                       engine.ActiveSceneName() == kLevelScene);
  if (stats.levelsWon != run.wins) {
    run.wins = stats.levelsWon;
    run.sceneAtLastWin = engine.SceneHandle();
    run.lastWinTime = time.unscaledTime;
    _report->RecordLevelWon();
    if (_bot)
      Log::Info("autoplay: level won ({} so far, \"{}\" {})", run.wins, LevelManager::FakeLevelKey,
                prefs.GetInt(LevelManager::FakeLevelKey));
  }
  if (const int now = stats.levelsWon + stats.levelsLost + stats.hostageScreens; now != run.endings) {
    run.endings = now;
    run.lastEnding = time.unscaledTime;
  }
  if (_bot && time.unscaledTime - run.lastEnding > kStuckSeconds) {
    Log::Error("autoplay: no level ended in {} s of play; stopping", kStuckSeconds);
    run.status = kRunStuck;
    return false;
  }
  return true;
}

bool GameRun::Fighting() const { return _report->Levels().Fighting(); }

double GameRun::SecondsToNextFrame() {
  const auto& time = _engine->GetTime();
  if (_options.headless || time.targetFrameRate <= 0) return 0;
  const double frameEnd = time.frameCount / static_cast<double>(time.targetFrameRate);
  return std::max(0.0, frameEnd - _engine->GetClock().Now());
}

int GameRun::Finish() {
  Engine& engine = *_engine;
  auto& time = engine.GetTime();
  LevelManager::OnApplicationQuit();
  _prefs->Flush();  // so the report says whether this run's progress reached the disk
  bool written = _display->WriteScreenshot(_options);
  const double wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - _state->wallStart).count();
  if (!_options.headless) _report->SetWindowed(time.targetFrameRate);  // set by the level as it starts
  _summary = _report->ToJson(*_prefs, _bot.get(), time.frameCount, wallSeconds);
  if (_options.autoplay || !_options.reportPath.empty()) {
    std::printf("%s\n", RunReport::Summary(_summary).c_str());
  } else {
    std::printf("shardshot: %d frames of scene '%s' (%zu objects), %.2f s of game time, seed %llu\n",
                time.frameCount, engine.ActiveSceneName().c_str(), engine.ObjectCount(), time.time, _options.seed);
  }
  if (!_options.reportPath.empty()) written = WriteReport(_options.reportPath, _summary) && written;
  std::fflush(stdout);
  engine.Shutdown();
  if (_state->status != kRunOk) return _state->status;
  return written ? kRunOk : kRunFailed;
}

int RunGame(const AppOptions& options, Resources& resources, const std::string& prefsPath) {
  GameRun run(options, resources, prefsPath);
  if (!run.Start()) return kRunFailed;
  while (run.Frame()) {
    if (const double wait = run.SecondsToNextFrame(); wait > 0)
      std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
  return run.Finish();
}

}  // namespace shardshot
