#pragma once
// Local stand-ins for the analytics services, behaving like the real ones: every event is kept
// in memory and appended as one JSON object per line (service, kind, name, parameters, real
// time, frame) to a file in the data folder, the folder of the saved-progress database. Stores
// kept in memory (":memory:") get no file. Remote game parameters come from a local file, looked
// up in the data folder first, then in content/settings/. Initialisation and parameter delivery
// answer at the next delayed-call check, never inside the caller, as a real service would.
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "game/services/AnalyticsServices.h"

namespace shardshot {

/// The services' keys and file names (content/settings/analytics.json).
class Resources;

struct AnalyticsSettings {
  std::string gameKey;      // the design/progression service
  std::string eventsKey;    // the game-event service
  std::string socialAppId;  // the social SDK; it cannot initialise without one
  std::string eventsFile = "analytics.jsonl";
  std::string remoteParametersFile = "remote_parameters.json";

  void Describe(Fields& f);
};

/// The event record the local services share.
class LocalAnalytics {
 public:
  /// The settings file in the content folder.
  static constexpr const char* kSettingsName = "settings/analytics";

  /// Reads the settings through the open content folder (faults are logged with the file and
  /// the reason, and defaults used) and opens the events file in the running game's data folder.
  static std::shared_ptr<LocalAnalytics> Open();
  /// Reads the settings of `resources`' folder and the remote parameters file they name in its
  /// settings folder (when there is one) as the game does; faults are reported to `resources`.
  static void CheckSettings(Resources& resources);
  /// Local design, game-event and social services writing to `record`.
  static AnalyticsServices MakeServices(const std::shared_ptr<LocalAnalytics>& record);

  /// Keeps one event and appends it to the events file; a file that cannot be written is
  /// reported once and the events stay in memory.
  void Record(std::string_view service, std::string_view kind, std::string_view name,
              nlohmann::json parameters = nlohmann::json::object());
  /// Every event recorded so far, oldest first.
  const std::vector<nlohmann::json>& Events() const { return _events; }
  /// The events file; empty when the store is kept in memory.
  const std::filesystem::path& EventsFile() const { return _eventsFile; }
  const AnalyticsSettings& Settings() const { return _settings; }
  /// The settings file, as named in messages.
  const std::string& SettingsFile() const { return _settingsFile; }
  /// The remote game parameters from the data folder, else content/settings/; empty when
  /// neither holds a readable file (logged).
  GameParameters ReadRemoteParameters() const;

 private:
  LocalAnalytics(AnalyticsSettings settings, std::string settingsFile, std::optional<std::filesystem::path> dataDir,
                 std::filesystem::path contentSettingsDir);
  void ReportWriteFault(const std::string& reason);

  AnalyticsSettings _settings;
  std::string _settingsFile;
  std::optional<std::filesystem::path> _dataDir;  // none for stores kept in memory
  std::filesystem::path _contentSettingsDir;      // empty without a content folder
  std::filesystem::path _eventsFile;
  std::ofstream _out;
  bool _writeFaultReported = false;
  std::vector<nlohmann::json> _events;
};

}  // namespace shardshot
