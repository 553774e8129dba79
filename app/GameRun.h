#pragma once
// One run of the game as the command line asks, shared by the executable and the scenario
// benchmark: it opens saved progress, starts the engine with its modules and the first scene,
// lets the bot play when asked, drives the frames until the run is over, prints what happened and
// writes the report. The desktop loops over the frames itself; the browser calls Frame() once
// per animation frame, since a page must hand control back between frames.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace shardshot {

class AutoplayBot;
class Engine;
class PointerSource;
class PrefsStore;
class Resources;
class RunReport;
class AppDisplay;
struct AppOptions;

/// Exit status of a run.
enum RunStatus : int {
  kRunOk = 0,
  kRunFailed = 1,   // no window, a screenshot or report that could not be written, bad settings,
                    // a --level the list or the store refuses
  kRunStuck = 3,    // the bot played for ten minutes of game time without a level ending
};

class GameRun {
 public:
  /// A run with its saved progress in `prefsPath`; nothing is opened or run until Start().
  GameRun(const AppOptions& options, Resources& resources, const std::string& prefsPath);
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  /// How the bot's pointer reaches the game: given the bot, the source the device polls. By
  /// default the bot itself; the browser replays it as the page's own touch events.
  using BotPointerRoute = std::function<std::shared_ptr<PointerSource>(std::shared_ptr<PointerSource> bot)>;

  /// Opens the saved progress, starts the engine, its modules, the first scene and the bot. False
  /// (with a log line) when the run cannot start; Finish() is not called then.
  bool Start(const BotPointerRoute& route = {});
  /// Plays one frame. False once the run is over: quit, the frame limit, the levels asked for
  /// won, or the bot stuck.
  bool Frame();
  /// Seconds to wait before the next frame to hold the frame rate the game asked for (0 headless,
  /// where the simulated clock needs no waiting).
  double SecondsToNextFrame();
  /// Ends the run: saves, writes the screenshot and the report, prints the summary. Returns the
  /// exit status.
  int Finish();

  /// Once started: the engine, and the saved progress it plays on.
  Engine& GetEngine() { return *_engine; }
  PrefsStore& Prefs() { return *_prefs; }
  /// The run's report, as Finish() made it (null before).
  const nlohmann::json& Summary() const { return _summary; }
  /// Whether a fight is under way: play started and enemies alive.
  bool Fighting() const;

 private:
  struct State;
  const AppOptions& _options;
  Resources& _resources;
  std::string _prefsPath;
  std::unique_ptr<PrefsStore> _prefs;  // before the engine, which flushes it when it shuts down
  std::unique_ptr<Engine> _engine;
  std::unique_ptr<AppDisplay> _display;
  std::unique_ptr<RunReport> _report;
  std::unique_ptr<State> _state;
  std::shared_ptr<AutoplayBot> _bot;
  nlohmann::json _summary;
};

/// Plays the run the options describe with saved progress in `prefsPath`, frame after frame.
int RunGame(const AppOptions& options, Resources& resources, const std::string& prefsPath);

}  // namespace shardshot
