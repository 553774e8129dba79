#pragma once
// The three outside analytics services the game reports to, each behind a small interface so
// the game can run on local stand-ins and tests can hand in recording fakes. Only
// AnalyticsManager calls them.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace shardshot {

/// How far the player got in a progression (a level).
enum class ProgressionStatus { Start = 1, Complete = 2, Fail = 3 };

/// The status name used in log lines and records ("Start", "Complete", "Fail").
inline const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
  }
  return "?";
}

/// The design/progression analytics service.
class DesignAnalytics {
 public:
  virtual ~DesignAnalytics() = default;
  /// Starts the service with its keys.
  virtual void Initialize() = 0;
  /// Reports a plain named event.
  virtual void NewDesignEvent(const std::string& name) = 0;
  /// Reports a step of a progression (a level) by name.
  virtual void NewProgressionEvent(ProgressionStatus status, const std::string& name) = 0;
};

/// Remote game parameters by name, as the game-event service delivers them.
using GameParameters = std::map<std::string, nlohmann::json>;

/// The game-event analytics service, which also delivers remote game parameters.
class GameEventAnalytics {
 public:
  virtual ~GameEventAnalytics() = default;
  /// Makes the service report what it does in detail.
  virtual void SetLogLevelDebug() = 0;
  /// Lets one event trigger run several actions.
  virtual void EnableMultipleActions() = 0;
  /// Starts the service; remote game parameters arrive later, through the handler.
  virtual void Start() = 0;
  /// Installs the function that receives remote game parameters.
  virtual void SetParameterHandler(std::function<void(const GameParameters&)> handler) = 0;
  /// Records a named event, with the level number when it concerns a level.
  virtual void RecordEvent(const std::string& name, std::optional<int> levelNumber = std::nullopt) = 0;
};

/// The social SDK's app-event log.
class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  /// True once initialisation has succeeded.
  virtual bool IsInitialized() const = 0;
  /// Starts initialisation; `initComplete` runs when it has finished, successfully or not, and
  /// `hiddenOrShown` runs with false when the SDK hides the game and true when it shows it again.
  virtual void Initialize(std::function<void()> initComplete, std::function<void(bool shown)> hiddenOrShown) = 0;
  /// Marks the app as opened.
  virtual void ActivateApp() = 0;
  /// Logs a named app event.
  virtual void LogAppEvent(const std::string& name) = 0;
};

/// One of each service, owned together.
struct AnalyticsServices {
  std::unique_ptr<DesignAnalytics> design;
  std::unique_ptr<GameEventAnalytics> gameEvents;
  std::unique_ptr<SocialSdk> social;
};

}  // namespace shardshot
