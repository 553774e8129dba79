/*
 * Keeps a shared event record that three in-process services write to, each tagging its events
 * with its own service name. Open loads the settings, works out the data folder and builds the
 * record; MakeServices then gives each service a shared pointer to it, so the record lives as long
 * as its last user. Plain calls record at once, while Start and the social Initialize answer later
 * through the engine's delayed calls, guarded by a LifeToken. Faults in files or settings are
 * logged or reported and replaced by defaults or empty values, so play goes on.
 */
#include "game/services/LocalAnalytics.h"

#include <cstring>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/LifeToken.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "game/base/GamePrefs.h"

namespace shardshot {

namespace {

constexpr const char* kSettingsName = LocalAnalytics::kSettingsName;

// Event files live directly in their folder: a name that climbs out or names a folder is refused.
bool PlainFileName(const std::string& name) {
  // Both slash styles are refused on every platform, so "logs/a.jsonl" and "..\\a" fail while
  // "..a" passes: only the exact names "." and ".." are special.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// Settings faults beyond the field types: missing keys and file names that are not plain names.
// A refused file name falls back to its default so events still have somewhere to go.
void Validate(AnalyticsSettings& settings, const std::string& file, ContentErrors& errors) {
  // A default-constructed value supplies the fallbacks, so they stay in step with the initialisers
  // in the struct.
  const AnalyticsSettings defaults;
  // Empty keys are reported but left empty; an empty socialAppId later makes the social Initialize
  // fail.
  for (auto [name, value] : {std::pair{"gameKey", &settings.gameKey}, std::pair{"eventsKey", &settings.eventsKey},
                             std::pair{"socialAppId", &settings.socialAppId}})
    if (value->empty()) errors.Add(file, name, "is empty");
  for (auto [name, value, fallback] :
       {std::tuple{"eventsFile", &settings.eventsFile, defaults.eventsFile},
        std::tuple{"remoteParametersFile", &settings.remoteParametersFile, defaults.remoteParametersFile}}) {
    if (PlainFileName(*value)) continue;
    // The report quotes the refused name, so it has to come before the overwrite.
    errors.Add(file, name, "'" + *value + "' is not a plain file name; using '" + fallback + "'");
    *value = fallback;
  }
}

AnalyticsSettings LoadSettings(Resources* resources) {
  if (!resources) {
    Log::Error("Analytics: no content folder is open, so {}.json cannot be read; the services run without keys",
               kSettingsName);
    // These defaults hold empty keys but usable file names, so events can still be written.
    return {};
  }
  auto loaded = resources->LoadData<AnalyticsSettings>(kSettingsName);  // faults are logged there
  // Validation works on a copy, so replacing a file name does not alter the loaded object.
  AnalyticsSettings settings = loaded ? *loaded : AnalyticsSettings{};
  // After a failed load the defaults are not validated: their empty keys would only add three more
  // reports to the fault already logged.
  if (loaded) {
    ContentErrors errors;
    Validate(settings, resources->FileName(kSettingsName), errors);
    resources->Report(errors);
  }
  return settings;
}

// The time stamps of a record: real seconds and the frame number of the running engine.
std::pair<double, int> Now() {
  Engine* engine = Engine::CurrentOrNull();
  // Events may be recorded without a running engine; they then carry time 0 and frame 0.
  if (!engine) return {0.0, 0};
  return {engine->GetTime().Realtime(), engine->GetTime().frameCount};
}

// Runs `action` at the engine's next delayed-call check unless `life` has ended by then: the
// local services answer asynchronously, as the real ones do over the network.
void Later(const LifeToken& life, std::function<void()> action) {
  Engine::Current().Delayed().Delay(life.Watch(), std::move(action), 0.0f);
}

// Needs no delayed answer and no state of its own: each call becomes one "design" event
// immediately.
class LocalDesignAnalytics : public DesignAnalytics {
 public:
  explicit LocalDesignAnalytics(std::shared_ptr<LocalAnalytics> record) : _record(std::move(record)) {}
  void Initialize() override {
    _record->Record("design", "initialize", "", {{"gameKey", _record->Settings().gameKey}});
  }
  void NewDesignEvent(const std::string& name) override { _record->Record("design", "design", name); }
  void NewProgressionEvent(ProgressionStatus status, const std::string& name) override {
    _record->Record("design", "progression", name, {{"status", ProgressionStatusName(status)}});
  }

 private:
  std::shared_ptr<LocalAnalytics> _record;
};

// Start is answered at a later delayed-call check, where the parameters file is read and passed to
// the handler. Until then the handler can still be set or replaced.
class LocalGameEvents : public GameEventAnalytics {
 public:
  explicit LocalGameEvents(std::shared_ptr<LocalAnalytics> record) : _record(std::move(record)) {}
  void SetLogLevelDebug() override {
    // Set before recording, so the log_level event itself is already echoed to the log.
    _debug = true;
    Record("log_level", "debug");
  }
  void EnableMultipleActions() override { Record("multiple_actions", "on"); }
  void Start() override {
    Record("start", "", {{"eventsKey", _record->Settings().eventsKey}});
    // The lambda holds a bare this pointer; watching _life keeps it from running once this service
    // is destroyed.
    Later(_life, [this] { DeliverParameters(); });
  }
  void SetParameterHandler(std::function<void(const GameParameters&)> handler) override {
    _handler = std::move(handler);
  }
  void RecordEvent(const std::string& name, std::optional<int> levelNumber) override {
    nlohmann::json parameters = nlohmann::json::object();
    // Without a level the key is left out rather than written as null: level 7 gives
    // {"level_number":7}, no level gives {}.
    if (levelNumber) parameters["level_number"] = *levelNumber;
    Record("event", name, std::move(parameters));
  }

 private:
  void Record(std::string_view kind, std::string_view name, nlohmann::json parameters = nlohmann::json::object()) {
    // The echo must precede the next statement, which moves the parameters away.
    if (_debug) Log::Debug("Game events: {} {} {}", kind, name, parameters.dump());
    _record->Record("game_events", kind, name, std::move(parameters));
  }
  // The answer to Start: the remote game parameters, handed to the handler installed by then.
  void DeliverParameters() {
    GameParameters parameters = _record->ReadRemoteParameters();
    // Recorded before the handler runs, so events the handler records come after the parameters it
    // acted on.
    Record("parameters", "", nlohmann::json(parameters));
    // The handler is called even when no file was found; it then receives an empty set.
    if (_handler) _handler(parameters);
  }

  std::shared_ptr<LocalAnalytics> _record;
  std::function<void(const GameParameters&)> _handler;
  bool _debug = false;
  LifeToken _life;
};

// IsInitialized stays false until the delayed answer has run, and stays false afterwards if the
// settings hold no socialAppId. Events are recorded in either state.
class LocalSocialSdk : public SocialSdk {
 public:
  explicit LocalSocialSdk(std::shared_ptr<LocalAnalytics> record) : _record(std::move(record)) {}
  bool IsInitialized() const override { return _initialized; }
  // The local SDK shows no dialogs of its own, so it never hides the game: `hiddenOrShown`
  // is not called.
  void Initialize(std::function<void()> initComplete, std::function<void(bool shown)>) override {
    _record->Record("social", "initialize", "");
    Later(_life, [this, done = std::move(initComplete)] {
      // Set before initComplete is called, so that callback can already rely on IsInitialized.
      _initialized = !_record->Settings().socialAppId.empty();
      if (_initialized) {
        _record->Record("social", "initialized", "");
      } else {
        _record->Record("social", "init_failed", "", {{"reason", "no socialAppId"}});
        Log::Warning("Social SDK: {} sets no socialAppId; it cannot initialise", _record->SettingsFile());
      }
      // Runs on failure too: completion means an answer came, and the caller must ask
      // IsInitialized for the outcome.
      if (done) done();
    });
  }
  void ActivateApp() override { _record->Record("social", "activate_app", ""); }
  void LogAppEvent(const std::string& name) override { _record->Record("social", "app_event", name); }

 private:
  std::shared_ptr<LocalAnalytics> _record;
  bool _initialized = false;
  LifeToken _life;
};

// Reads one parameters file: nullopt when it is absent; a faulty file goes to `errors` and reads
// as absent.
std::optional<GameParameters> ReadParametersFile(const std::filesystem::path& path, ContentErrors& errors) {
  std::error_code ec;
  // The error_code overload does not throw; a path that cannot be examined yields false and counts
  // as absent.
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.Add(path.string(), "", "cannot be read; remote game parameters are skipped");
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::parse_error& e) {
    errors.Add(path.string(), "", std::string("malformed JSON: ") + e.what());
    return std::nullopt;
  }
  // Valid JSON such as [1, 2] or 5 still fails here, as it has no names to key the parameters by.
  if (!json.is_object()) {
    errors.Add(path.string(), "", "expected an object of parameter names and values");
    return std::nullopt;
  }
  GameParameters parameters;
  for (auto it = json.begin(); it != json.end(); ++it) parameters[it.key()] = it.value();
  // An empty object gives an empty but present result, which differs from nullopt: the caller
  // stops searching.
  return parameters;
}

}  // namespace

// These strings are the keys of the settings file. No field carries a constraint here; Validate
// checks for empty keys and unsuitable file names.
void AnalyticsSettings::Describe(Fields& f) {
  f("gameKey", gameKey);
  f("eventsKey", eventsKey);
  f("socialAppId", socialAppId);
  f("eventsFile", eventsFile);
  f("remoteParametersFile", remoteParametersFile);
}

LocalAnalytics::LocalAnalytics(AnalyticsSettings settings, std::string settingsFile,
                               std::optional<std::filesystem::path> dataDir, std::filesystem::path contentSettingsDir)
    : _settings(std::move(settings)),
      _settingsFile(std::move(settingsFile)),
      _dataDir(std::move(dataDir)),
      _contentSettingsDir(std::move(contentSettingsDir)) {
  // With no data folder the stream is never opened and _eventsFile stays empty, which is how
  // Record knows to keep events in memory only.
  if (!_dataDir) return;
  _eventsFile = *_dataDir / _settings.eventsFile;
  // Append mode keeps the lines of earlier runs; binary mode keeps each line ending a single
  // newline character on every platform.
  _out.open(_eventsFile, std::ios::app | std::ios::binary);
  if (!_out) ReportWriteFault(std::strerror(errno));
}

// A dry run: the values read are dropped and only the faults matter. LoadSettings has already
// replaced an unsuitable parameters file name, so the path built below stays inside the settings
// folder. The data folder is not looked at, and an absent parameters file is no fault.
void LocalAnalytics::CheckSettings(Resources& resources) {
  AnalyticsSettings settings = LoadSettings(&resources);
  ContentErrors errors;
  ReadParametersFile(resources.ContentDir() / "settings" / settings.remoteParametersFile, errors);
  resources.Report(errors);
}

std::shared_ptr<LocalAnalytics> LocalAnalytics::Open() {
  Resources* resources = Resources::CurrentOrNull();
  const std::filesystem::path& store = GamePrefs().Path();
  std::optional<std::filesystem::path> dataDir;
  // A store at /data/save.db puts the events file at /data/analytics.jsonl under the default name.
  if (store != ":memory:") dataDir = store.parent_path();
  std::filesystem::path settingsDir = resources ? resources->ContentDir() / "settings" : std::filesystem::path();
  std::string settingsFile = resources ? resources->FileName(kSettingsName) : std::string(kSettingsName) + ".json";
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<LocalAnalytics>(
      new LocalAnalytics(LoadSettings(resources), std::move(settingsFile), dataDir, settingsDir));
}

AnalyticsServices LocalAnalytics::MakeServices(const std::shared_ptr<LocalAnalytics>& record) {
  return {std::make_unique<LocalDesignAnalytics>(record), std::make_unique<LocalGameEvents>(record),
          std::make_unique<LocalSocialSdk>(record)};
}

void LocalAnalytics::Record(std::string_view service, std::string_view kind, std::string_view name,
                            nlohmann::json parameters) {
  auto [realtime, frame] = Now();
  // The JSON library sorts object keys, so a line reads
  // {"frame":120,"kind":"event","name":"win","parameters":{"level_number":7},"realtime":2.0,"service":"game_events"}.
  nlohmann::json event = {{"service", service},   {"kind", kind},
                          {"name", name},         {"parameters", std::move(parameters)},
                          {"realtime", realtime}, {"frame", frame}};
  // After the first fault the file is left alone for the rest of the run, so it may end before the
  // in-memory list does.
  if (_out.is_open() && !_writeFaultReported) {
    _out << event.dump() << '\n';
    _out.flush();  // one line per event reaches the disk at once: a crash loses nothing
    if (!_out) ReportWriteFault("a write failed");
  }
  // Comes last because it moves the event, and runs whatever happened to the file.
  _events.push_back(std::move(event));
}

void LocalAnalytics::ReportWriteFault(const std::string& reason) {
  // The flag both limits the log to one message and switches off further writes in Record.
  if (_writeFaultReported) return;
  _writeFaultReported = true;
  Log::Error("Analytics events file {}: {}; events are kept in memory only", _eventsFile.string(), reason);
}

GameParameters LocalAnalytics::ReadRemoteParameters() const {
  std::vector<std::filesystem::path> places;
  // The data folder goes first, so a file there replaces the one in the content folder as a whole;
  // the two are not merged.
  if (_dataDir) places.push_back(*_dataDir / _settings.remoteParametersFile);
  if (!_contentSettingsDir.empty()) places.push_back(_contentSettingsDir / _settings.remoteParametersFile);
  std::string tried;
  for (const auto& path : places) {
    ContentErrors errors;
    auto parameters = ReadParametersFile(path, errors);
    // Faults are logged for each place, and a faulty file only moves the search on to the next
    // one.
    errors.LogAll();
    if (parameters) return *parameters;
    tried += (tried.empty() ? "" : ", ") + path.string();
  }
  Log::Warning("Remote game parameters: no readable file among [{}]; none are delivered", tried);
  return {};
}

}  // namespace shardshot
