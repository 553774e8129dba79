// The analytics object: what it sends to each service and when, its feature switches, the
// remote switches it takes once, and the local services' event file and remote parameters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ContentLocation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/LocalAnalytics.h"

using namespace shardshot;
namespace fs = std::filesystem;
using nlohmann::json;
using Calls = std::vector<std::string>;

namespace {

// One run of the game on empty scenes made in code. The store outlives the engine, which
// flushes it when it shuts down.
struct Launch {
  PrefsStore prefs;
  Engine engine;
  int sceneLoads = 0;

  explicit Launch(const fs::path& store) : prefs(store) {
    engine.SetPrefs(&prefs);
    engine.SetBuildScenes({"Preload", "Level"});
    // The loader captures this object, so a Launch has to stay where it was built. It only counts.
    // The scene loaded in the constructor goes through it too, which is why the preload test sets
    // the counter back to 0.
    engine.SetSceneLoader([this](Engine&, const std::string&) { ++sceneLoads; });
    engine.LoadSceneNow("Preload");
  }
};

// Services that write every call into one list and let the test answer for the outside world.
struct FakeWorld {
  Calls calls;
  bool socialInitialized = false;
  std::function<void()> initComplete;
  std::function<void(bool)> hiddenOrShown;
  std::function<void(const GameParameters&)> handler;

  // The completion callback takes no argument, so the flag has to be set first: it is how the
  // manager can tell success from failure. Call this only after the manager has passed its
  // callback, because calling an empty std::function throws.
  void CompleteSocialInit(bool succeeds) {
    socialInitialized = succeeds;
    initComplete();
  }
};

// The fakes go to the manager as unique pointers, so a test cannot look into them afterwards. Each
// holds a share of the world instead, and the test reads the results there.
class FakeDesign : public DesignAnalytics {
 public:
  explicit FakeDesign(std::shared_ptr<FakeWorld> w) : _w(std::move(w)) {}
  void Initialize() override { _w->calls.push_back("design initialize"); }
  void NewDesignEvent(const std::string& name) override { _w->calls.push_back("design " + name); }
  void NewProgressionEvent(ProgressionStatus status, const std::string& name) override {
    _w->calls.push_back(std::string("progression ") + ProgressionStatusName(status) + " " + name);
  }

 private:
  std::shared_ptr<FakeWorld> _w;
};

class FakeGameEvents : public GameEventAnalytics {
 public:
  explicit FakeGameEvents(std::shared_ptr<FakeWorld> w) : _w(std::move(w)) {}
  void SetLogLevelDebug() override { _w->calls.push_back("events debug"); }
  void EnableMultipleActions() override { _w->calls.push_back("events multiple actions"); }
  void Start() override { _w->calls.push_back("events start"); }
  // Keeps the handler instead of calling it. A test plays the remote answer by calling
  // `world->handler` with its own parameters, as often and whenever it likes.
  void SetParameterHandler(std::function<void(const GameParameters&)> handler) override {
    _w->calls.push_back("events handler");
    _w->handler = std::move(handler);
  }
  // The number is added only when there is one, so "event level_start 2" and "event rewarded" both
  // come from here.
  void RecordEvent(const std::string& name, std::optional<int> levelNumber) override {
    _w->calls.push_back("event " + name + (levelNumber ? " " + std::to_string(*levelNumber) : ""));
  }

 private:
  std::shared_ptr<FakeWorld> _w;
};

class FakeSocial : public SocialSdk {
 public:
  explicit FakeSocial(std::shared_ptr<FakeWorld> w) : _w(std::move(w)) {}
  bool IsInitialized() const override { return _w->socialInitialized; }
  // Both callbacks are only stored, so the initialisation stays open until the test ends it with
  // CompleteSocialInit. This makes the time between the request and the answer visible.
  void Initialize(std::function<void()> initComplete, std::function<void(bool)> hiddenOrShown) override {
    _w->calls.push_back("social initialize");
    _w->initComplete = std::move(initComplete);
    _w->hiddenOrShown = std::move(hiddenOrShown);
  }
  void ActivateApp() override { _w->calls.push_back("social activate"); }
  void LogAppEvent(const std::string& name) override { _w->calls.push_back("social " + name); }

 private:
  std::shared_ptr<FakeWorld> _w;
};

AnalyticsServices Fakes(const std::shared_ptr<FakeWorld>& w) {
  return {std::make_unique<FakeDesign>(w), std::make_unique<FakeGameEvents>(w), std::make_unique<FakeSocial>(w)};
}

// Tests compare this list whole, so the order of the set-up matters as well as its content. The
// first entry is the one that changes when the social SDK is already running.
const Calls kSetUp = {"social initialize", "events debug",   "events multiple actions",
                      "events start",      "events handler", "design initialize"};

// An analytics object on fakes whose set-up has run; the calls list is emptied after it.
class AnalyticsOnFakes : public ::testing::Test {
 protected:
  // The fakes must be in place before the first step, because the set-up runs in that step. If it
  // does not match, the ASSERT ends SetUp and the test body is not run.
  void SetUp() override {
    manager = &AnalyticsManager::Instance();
    manager->SetServices(Fakes(world));
    game.engine.Step();
    ASSERT_EQ(world->calls, kSetUp);
    world->calls.clear();
  }

  // The members are built in this order, so the log and the engine exist before SetUp asks for the
  // manager. GoogleTest makes a new fixture for each test, and with it a new store in memory.
  LogCapture log;
  Launch game{":memory:"};
  std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>();
  AnalyticsManager* manager = nullptr;
};

// A fresh folder, removed afterwards.
struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& name)
      : path(fs::temp_directory_path() / ("shardshot-analytics-" + name + "-" + std::to_string(getpid()))) {
    // A folder left by an earlier process with the same id would bring old events into the test,
    // so it is emptied before use.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  // The file may lie in a subfolder, as "settings/analytics.json" does, so its parents are made
  // first. The stream closes at the end of the statement, before anything reads the file.
  void Write(const fs::path& file, const std::string& text) const {
    fs::create_directories((path / file).parent_path());
    std::ofstream(path / file) << text;
  }
};

// Every line must be one complete JSON value: the parser throws on a partial or empty line and so
// fails the test. A file that does not exist gives an empty list.
std::vector<json> ReadLines(const fs::path& file) {
  std::vector<json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// The events of a record as "service kind name parameters", for comparing whole sequences.
std::string Describe(const json& e) {
  std::string s = e["service"].get<std::string>() + " " + e["kind"].get<std::string>();
  if (!e["name"].get<std::string>().empty()) s += " " + e["name"].get<std::string>();
  if (!e["parameters"].empty()) s += " " + e["parameters"].dump();
  return s;
}
// Compares whole descriptions, so an event with other or additional parameters does not match.
bool Has(const std::vector<json>& events, const std::string& described) {
  for (const auto& e : events)
    if (Describe(e) == described) return true;
  return false;
}

const std::string kSettings = R"({"gameKey": "g", "eventsKey": "e", "socialAppId": "s",
  "eventsFile": "analytics.jsonl", "remoteParametersFile": "remote_parameters.json"})";

}  // namespace

// ---- game start --------------------------------------------------------------------------

TEST(AnalyticsGameStart, AFirstLaunchAlsoReportsTheInstallAndALaterOneOnlyTheStart) {
  struct Case {
    const char* name;
    std::optional<int> firstStart;  // stored before the launch
    Calls afterInit;
  };
  const Calls start = {"social activate", "design game start", "social game start", "event game_start"};
  // An install is reported after the start and on top of it: four calls, then three more.
  Calls install = start;
  install.insert(install.end(), {"design game install", "social game install", "event game_install"});
  const Case cases[] = {
      {"fresh store", std::nullopt, install},
      {"First start 0", 0, install},
      {"First start 1", 1, start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Launch game(":memory:");
    // Stored before the first step, when the manager has not yet run. Without a value the key
    // stays absent, and the table expects a stored 0 to count as a first launch too.
    if (c.firstStart) game.prefs.SetInt("First start", *c.firstStart);
    auto world = std::make_shared<FakeWorld>();
    AnalyticsManager::Instance().SetServices(Fakes(world));
    game.engine.Step();
    EXPECT_EQ(world->calls, kSetUp);
    EXPECT_EQ(game.prefs.GetString("test_camera"), "dynamic_aim");
    EXPECT_FALSE(log.Contains("game start"));  // nothing before the SDK answers
    world->calls.clear();

    world->CompleteSocialInit(true);
    EXPECT_EQ(world->calls, c.afterInit);
    // The mark is written in the same answer that reports the install, so the next launch with
    // this store reports only the start.
    EXPECT_EQ(game.prefs.GetInt("First start"), 1);
    EXPECT_EQ(log.Count("SEND EVENT: game start"), 1);
    // The length tells the two expected lists apart: seven calls with an install, four without.
    EXPECT_EQ(log.Count("SEND EVENT: game install"), c.afterInit.size() == install.size() ? 1 : 0);
  }
}

TEST(AnalyticsGameStart, AnAlreadyInitialisedSocialSdkIsOnlyActivated) {
  Launch game(":memory:");
  auto world = std::make_shared<FakeWorld>();
  world->socialInitialized = true;
  AnalyticsManager::Instance().SetServices(Fakes(world));
  game.engine.RunFrames(3);
  // Activation takes the place of the initialisation in the first position and the rest of the
  // set-up is unchanged. As the whole list is compared, it also shows that no game start goes out
  // this way.
  Calls expected = kSetUp;
  expected.front() = "social activate";
  EXPECT_EQ(world->calls, expected);
  // An empty function converts to false, so this checks that the manager never passed a completion
  // callback.
  EXPECT_FALSE(world->initComplete);
}

TEST_F(AnalyticsOnFakes, ASocialSdkThatFailsToInitialiseOnlyLogsAndOtherEventsStillGoOut) {
  world->CompleteSocialInit(false);
  EXPECT_TRUE(log.Contains("Failed to initialise the social SDK"));
  EXPECT_TRUE(world->calls.empty());  // neither activated nor a game start
  // Since the mark is not written, a later launch whose SDK answers still counts as the first and
  // can report the install.
  EXPECT_FALSE(game.prefs.HasKey("First start"));

  // The failure does not switch the service off for events: the level and rewarded events still
  // reach the social fake along with the other two.
  manager->LevelStart(2);
  manager->WatchRewarded();
  EXPECT_EQ(world->calls, (Calls{"event level_start 2", "progression Start level 2", "social level start 2",
                                 "design rewarded", "social rewarded", "event rewarded"}));
}

TEST_F(AnalyticsOnFakes, TheSocialSdkHidingTheGamePausesItUntilShownAgain) {
  // The argument is true when the game is shown again, so false is the signal that pauses it.
  world->hiddenOrShown(false);
  EXPECT_EQ(Time::Get().timeScale, 0.0f);
  world->hiddenOrShown(true);
  EXPECT_EQ(Time::Get().timeScale, 1.0f);
}

// ---- events ------------------------------------------------------------------------------

TEST_F(AnalyticsOnFakes, EachEventReachesEveryServiceAndTheLog) {
  struct Case {
    const char* name;
    std::function<void(AnalyticsManager&)> send;
    Calls calls;
    const char* logLine;
  };
  // The order differs by kind of event. Level events go to the game events first, then to the
  // progression and the social SDK; the advertisement events go to design, social and game events.
  // A plain message goes to design and social only. Finishing a level uses the status Complete
  // like a win, and only the name "level finish 7" keeps them apart.
  const Case cases[] = {
      {"start",
       [](AnalyticsManager& m) { m.LevelStart(1); },
       {"event level_start 1", "progression Start level 1", "social level start 1"},
       "SEND EVENT: Start level 1"},
      {"win of level index 4",
       [](AnalyticsManager& m) { m.LevelWin(5); },
       {"event level_win 5", "progression Complete level 5", "social level_win 5"},
       "SEND EVENT: Complete level 5"},
      {"finish",
       [](AnalyticsManager& m) { m.LevelFinish(7); },
       {"event level_finish 7", "progression Complete level finish 7", "social level_finish 7"},
       "SEND EVENT: Complete level finish 7"},
      {"fail",
       [](AnalyticsManager& m) { m.LevelFail(12); },
       {"event level_fail 12", "progression Fail level 12", "social level_fail 12"},
       "SEND EVENT: Fail level 12"},
      {"interstitial",
       [](AnalyticsManager& m) { m.WatchInterstitial(); },
       {"design interstitial", "social interstitial", "event interstitial"},
       "SEND EVENT: interstitial"},
      {"rewarded",
       [](AnalyticsManager& m) { m.WatchRewarded(); },
       {"design rewarded", "social rewarded", "event rewarded"},
       "SEND EVENT: rewarded"},
      {"plain message",
       [](AnalyticsManager& m) { m.SendMessageEvent("shop open"); },
       {"design shop open", "social shop open"},
       "SEND EVENT: shop open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so both the calls and the log are emptied before each send.
    // Otherwise the comparison would include the cases before it.
    world->calls.clear();
    log.Clear();
    c.send(*manager);
    EXPECT_EQ(world->calls, c.calls);
    // An ASSERT, because the next line reads element 0 and would read past the end of an empty
    // list.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, c.logLine);
  }
}

// ---- switches ----------------------------------------------------------------------------

TEST(AnalyticsSwitches, NextLevelResetsTheFixedSwitchesAndReadsTheRemoteOnes) {
  // An empty optional means the key is left out of the store, which is not the same as storing 0:
  // without a key achievements are on, with a 0 they are off.
  struct Stored {
    std::optional<int> achievements, cameraAngle, smallPieces;
  };
  struct Case {
    const char* name;
    Stored stored;
    AchievementsState achievements;
    CameraAngle cameraAngle;
    SmallPieces smallPieces;
  };
  const Case cases[] = {
      {"nothing stored", {}, AchievementsState::Yes, CameraAngle::No, SmallPieces::No},
      {"all off", {0, 0, 0}, AchievementsState::No, CameraAngle::No, SmallPieces::No},
      {"all on", {1, 1, 1}, AchievementsState::Yes, CameraAngle::Yes, SmallPieces::Yes},
      {"mixed", {0, 1, std::nullopt}, AchievementsState::No, CameraAngle::Yes, SmallPieces::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch game(":memory:");
    AnalyticsManager& m = AnalyticsManager::Instance();
    // These are the values before any NextLevel. They rely on each new Launch starting with a new
    // analytics object, not with the one the previous case changed.
    EXPECT_EQ(m.GetEndGameState(), EndGameState::No);
    EXPECT_EQ(m.GetMinigunState(), MinigunState::Yes);
    EXPECT_EQ(m.GetRagdollState(), RagdollState::Yes);
    EXPECT_EQ(m.GetJamState(), JamState::Yes);
    EXPECT_EQ(m.GetThreeShotsState(), ThreeShotsState::Yes);
    EXPECT_EQ(m.GetAchievementsState(), AchievementsState::Yes);
    EXPECT_EQ(m.GetCameraAngle(), CameraAngle::No);
    EXPECT_EQ(m.GetSmallPieces(), SmallPieces::No);

    if (c.stored.achievements) game.prefs.SetInt("achievements", *c.stored.achievements);
    if (c.stored.cameraAngle) game.prefs.SetInt("camera_angle", *c.stored.cameraAngle);
    if (c.stored.smallPieces) game.prefs.SetInt("small_pieces", *c.stored.smallPieces);
    // Whatever the game changed during a level, the next one starts from the table again.
    m._endGameState = EndGameState::Yes;
    // The fields are set to the opposite of what is expected below, so a switch that NextLevel
    // left alone would fail the check.
    m._minigunState = MinigunState::No;
    m._ragdollState = RagdollState::No;
    m._jamState = JamState::No;
    m.NextLevel();
    EXPECT_EQ(m.GetEndGameState(), EndGameState::No);
    EXPECT_EQ(m.GetMinigunState(), MinigunState::Yes);
    EXPECT_EQ(m.GetRagdollState(), RagdollState::Yes);
    EXPECT_EQ(m.GetJamState(), JamState::Yes);
    // The one fixed switch whose value changes: it starts as Yes and the first NextLevel turns it
    // to No.
    EXPECT_EQ(m.GetThreeShotsState(), ThreeShotsState::No);
    EXPECT_EQ(m.GetAchievementsState(), c.achievements);
    EXPECT_EQ(m.GetCameraAngle(), c.cameraAngle);
    EXPECT_EQ(m.GetSmallPieces(), c.smallPieces);
  }
}

TEST(AnalyticsSwitches, ResetAllForgetsEverySavedKey) {
  Launch game(":memory:");
  game.prefs.SetInt("First start", 1);
  game.prefs.SetInt("money", 300);
  // The reset covers the whole store, the player's money included, and not just the keys this
  // object writes.
  AnalyticsManager::Instance().ResetAll();
  EXPECT_FALSE(game.prefs.HasKey("First start"));
  EXPECT_FALSE(game.prefs.HasKey("money"));
}

// ---- remote game parameters --------------------------------------------------------------

TEST_F(AnalyticsOnFakes, ARemoteSwitchIsTakenTheFirstTimeAndKeptFromThenOn) {
  world->handler({{"achievements", "no"}});
  // The default of -1 keeps a missing key apart from a stored 0, which is the value "no" should
  // leave.
  EXPECT_EQ(game.prefs.GetInt("achievements", -1), 0);
  EXPECT_EQ(manager->GetAchievementsState(), AchievementsState::Yes);  // not before the next level
  manager->NextLevel();
  EXPECT_EQ(manager->GetAchievementsState(), AchievementsState::No);

  // The key is already there, so the second answer changes neither the store nor the switch. A
  // changed remote value reaches only players who have none stored yet.
  world->handler({{"achievements", "yes"}});
  manager->NextLevel();
  EXPECT_EQ(game.prefs.GetInt("achievements", -1), 0);
  EXPECT_EQ(manager->GetAchievementsState(), AchievementsState::No);
}

TEST_F(AnalyticsOnFakes, OnlyTheStringsYesAndNoOfTheThreeRemoteSwitchesAreStored) {
  struct Case {
    const char* name;
    GameParameters parameters;
    std::optional<int> achievements, cameraAngle, smallPieces;
  };
  constexpr std::nullopt_t none = std::nullopt;
  // Nothing is converted: true, the number 1 and "YES" leave the key absent, so the switch keeps
  // its default. Each name is judged alone, and an unknown name is not stored even with a valid
  // value.
  const Case cases[] = {
      {"all three", {{"achievements", "no"}, {"camera_angle", "yes"}, {"small_pieces", "no"}}, 0, 1, 0},
      {"yes", {{"small_pieces", "yes"}}, none, none, 1},
      {"not a string",
       {{"achievements", true}, {"camera_angle", 1}, {"small_pieces", json::object()}},
       none,
       none,
       none},
      {"null", {{"achievements", nullptr}}, none, none, none},
      {"another string", {{"achievements", "YES"}, {"camera_angle", "maybe"}, {"small_pieces", ""}}, none, none, none},
      {"unknown names", {{"volume", "no"}, {"Achievements", "no"}}, none, none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed because the first value stored wins. Without it the results of the first case would
    // hide those of the later ones.
    game.prefs.DeleteAll();
    world->handler(c.parameters);
    // Asks for the key first, so that a stored 0 and a missing key give different results.
    auto stored = [&](const char* key) {
      return game.prefs.HasKey(key) ? std::optional<int>(game.prefs.GetInt(key)) : std::nullopt;
    };
    EXPECT_EQ(stored("achievements"), c.achievements);
    EXPECT_EQ(stored("camera_angle"), c.cameraAngle);
    EXPECT_EQ(stored("small_pieces"), c.smallPieces);
    EXPECT_FALSE(game.prefs.HasKey("volume"));
    EXPECT_FALSE(game.prefs.HasKey("Achievements"));
  }
}

// ---- the bonus finale schedule -----------------------------------------------------------

TEST(AnalyticsFinaleSchedule, AFinaleFollowsEveryNthShownLevelKickAndSwordTakingTurns) {
  struct Case {
    int every, shownLevel;
    std::optional<EndGameFinale> finale;
  };
  constexpr auto kick = EndGameFinale::Kick, sword = EndGameFinale::Sword;
  // A finale needs a positive level that divides evenly by `every`, and the quotient picks the
  // kind: odd is a kick, even a sword. Level 15 with 5 gives 3 and a kick; level 20 gives 4 and a
  // sword. An interval of 0 means no finale, and it must be caught before it is used as a divisor.
  const Case cases[] = {
      {5, 1, std::nullopt}, {5, 4, std::nullopt}, {5, 5, kick},  {5, 6, std::nullopt}, {5, 10, sword},
      {5, 15, kick},        {5, 20, sword},       {1, 1, kick},  {1, 2, sword},         {1, 3, kick},
      {3, 9, kick},         {3, 6, sword},        {100, 99, std::nullopt},              {100, 100, kick},
      {100, 200, sword},    {0, 5, std::nullopt}, {0, 0, std::nullopt},                 {5, 0, std::nullopt},
      {5, -5, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("every " + std::to_string(c.every) + ", level " + std::to_string(c.shownLevel));
    EXPECT_EQ(AnalyticsManager::ScheduledFinale(c.every, c.shownLevel), c.finale);
  }
}

TEST(AnalyticsFinaleSchedule, NextLevelSetsTheEndGameSwitchAndTheFinaleFromTheSavedProgress) {
  struct Case {
    const char* name;
    std::optional<int> endGame;  // stored "end_game"
    int fakeLevel;               // ordinary levels completed; the level about to start shows one more
    int rewardedLevel;
    EndGameState state;
    EndGameFinale finale;
    bool reported;  // the stored value is out of range
  };
  constexpr auto yes = EndGameState::Yes, no = EndGameState::No;
  constexpr auto kick = EndGameFinale::Kick, sword = EndGameFinale::Sword;
  // The level judged is the stored count plus one: with 9 completed, level 10 is the second
  // multiple of 5 and gets the sword. A missing or out-of-range interval is played as 5. A bonus
  // level gets no finale even when its number fits, and when there is none the finale field reads
  // Kick.
  const Case cases[] = {
      {"absent plays as five: level 5", std::nullopt, 4, 0, yes, kick, false},
      {"absent plays as five: level 10", std::nullopt, 9, 0, yes, sword, false},
      {"absent: level 4", std::nullopt, 3, 0, no, kick, false},
      {"every fifth: level 15", 5, 14, 0, yes, kick, false},
      {"no finale ever", 0, 4, 0, no, kick, false},
      {"every level: the first", 1, 0, 0, yes, kick, false},
      {"every level: the second", 1, 1, 0, yes, sword, false},
      {"every second: level 4", 2, 3, 0, yes, sword, false},
      {"every second: level 3", 2, 2, 0, no, kick, false},
      {"a bonus level never gets one", 1, 4, 1, no, kick, false},
      {"a bonus level on the schedule", 5, 4, 1, no, kick, false},
      {"out of range below: played as five", -1, 4, 0, yes, kick, true},
      {"out of range above: played as five", 101, 9, 0, yes, sword, true},
      {"out of range, off the schedule", 500, 5, 0, no, kick, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Launch game(":memory:");
    if (c.endGame) game.prefs.SetInt("end_game", *c.endGame);
    game.prefs.SetInt("FakeLevel", c.fakeLevel);
    game.prefs.SetInt("RewardedLevel", c.rewardedLevel);
    AnalyticsManager& m = AnalyticsManager::Instance();
    // The previous level's finale is forgotten.
    m._endGameState = c.state == yes ? EndGameState::No : EndGameState::Yes;
    m._endGameFinale = c.finale == kick ? EndGameFinale::Sword : EndGameFinale::Kick;
    // The second call sees the same saved progress and must come to the same result. It is there
    // to show that the message does not appear again.
    m.NextLevel();
    m.NextLevel();  // a fault is reported once
    EXPECT_EQ(m.GetEndGameState(), c.state);
    EXPECT_EQ(m.GetEndGameFinale(), c.finale);
    if (c.reported) {
      // The message opens with the name of the store, here ":memory:", which is followed by its
      // own colon. That is where the two colons come from.
      EXPECT_EQ(log.Count("Saved progress :memory:: \"end_game\" is " + std::to_string(*c.endGame) +
                          ", expected 0 to 100; a finale follows every 5th level"),
                1);
      EXPECT_EQ(game.prefs.GetInt("end_game"), *c.endGame) << "the save is left as it is";
    } else {
      EXPECT_TRUE(log.Lines().empty());
    }
  }
}

TEST_F(AnalyticsOnFakes, TheRemoteFinaleScheduleIsNoYesOrAWholeNumberAndIsTakenOnce) {
  struct Case {
    const char* name;
    json value;
    std::optional<int> stored;
  };
  constexpr std::nullopt_t none = std::nullopt;
  // Accepted are "no" as 0, "yes" as 5, and plain digits from 1 to 100. The text "0" is refused
  // although "no" stores that very number. Signs, spaces and fractions are refused, and so is the
  // JSON number 5, because only strings count.
  const Case cases[] = {
      {"no", "no", 0},          {"yes", "yes", 5},         {"one", "1", 1},           {"seven", "7", 7},
      {"a hundred", "100", 100}, {"zero", "0", none},      {"too many", "101", none}, {"negative", "-5", none},
      {"a fraction", "5.5", none}, {"spaces", " 5", none}, {"a sign", "+5", none},    {"empty", "", none},
      {"huge", "99999999999", none}, {"capitals", "YES", none}, {"a number", 5, none}, {"a boolean", true, none},
      {"null", nullptr, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.prefs.DeleteAll();
    world->handler({{"end_game", c.value}});
    EXPECT_EQ(game.prefs.HasKey("end_game") ? std::optional<int>(game.prefs.GetInt("end_game")) : std::nullopt, c.stored);
  }

  // The first value that arrives stays: later ones, even valid, change nothing.
  game.prefs.DeleteAll();
  world->handler({{"end_game", "3"}});
  world->handler({{"end_game", "no"}});
  EXPECT_EQ(game.prefs.GetInt("end_game", -1), 3);
  // Two completed levels make the next one the third. The stored interval of 3 gives it a finale
  // while the default of 5 would not, so a Yes proves that the stored value was used.
  game.prefs.SetInt("FakeLevel", 2);
  manager->NextLevel();
  EXPECT_EQ(manager->GetEndGameState(), EndGameState::Yes) << "the third level follows the stored schedule";
}

// ---- the move to the first level ---------------------------------------------------------

TEST(AnalyticsPreload, TheLevelSceneFollowsAboutOneRealSecondAfterStartOnlyFromPreload) {
  struct Case {
    const char* startScene;
    float timeScale;
    int loadsAfterASecond;
  };
  // The second case holds the time scale at 0 and still expects the load, so the wait runs in real
  // time. The third starts in Level and expects no load at all.
  const Case cases[] = {{"Preload", 1.0f, 1}, {"Preload", 0.0f, 1}, {"Level", 1.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.startScene) + " at time scale " + std::to_string(c.timeScale));
    Launch game(":memory:");
    game.engine.LoadSceneNow(c.startScene);
    // The counter is cleared after the start scene is in place, so it shows only loads the
    // analytics object asks for.
    game.sceneLoads = 0;
    game.engine.GetTime().timeScale = c.timeScale;
    // The object is first made here, after the start scene became active, so it begins its life in
    // the scene under test.
    AnalyticsManager::Instance().SetServices(Fakes(std::make_shared<FakeWorld>()));
    game.engine.RunFrames(58);  // just under a second
    EXPECT_EQ(game.sceneLoads, 0);
    EXPECT_EQ(game.engine.ActiveSceneName(), c.startScene);
    // Together 63 frames, a little over a second. The two checks close in on the moment of the
    // load from both sides.
    game.engine.RunFrames(5);
    EXPECT_EQ(game.sceneLoads, c.loadsAfterASecond);
    EXPECT_EQ(game.engine.ActiveSceneName(), "Level");
    // About two more seconds, enough for a timer that started itself again to load the scene a
    // second time.
    game.engine.RunFrames(120);
    EXPECT_EQ(game.sceneLoads, c.loadsAfterASecond);  // once
    EXPECT_TRUE(AnalyticsManager::Exists());          // it outlives the first scene
  }
}

// ---- local services ----------------------------------------------------------------------

TEST(LocalAnalytics, TwoLaunchesAppendEveryEventAsOneJsonLineInTheDataFolder) {
  TempDir data("lines");
  Resources res(DefaultContentDir());
  const fs::path file = data.path / "analytics.jsonl";
  {
    // The block ends the first launch, and its store is flushed and closed before the second one
    // opens the same progress.db.
    Launch first(data.path / "progress.db");
    // No services are set here, so the object runs on the local ones, which write to the folder of
    // the store.
    AnalyticsManager::Instance();
    first.engine.RunFrames(2);
    AnalyticsManager::Instance().LevelWin(5);
    // The shipped "yes" becomes 1 for a plain switch, but 5 for the finale schedule, where it
    // means every fifth level.
    EXPECT_EQ(first.prefs.GetInt("achievements", -1), 1);  // the shipped remote parameters
    EXPECT_EQ(first.prefs.GetInt("end_game", -1), 5);
    EXPECT_EQ(first.prefs.GetInt("First start"), 1);
  }
  std::vector<json> lines = ReadLines(file);
  for (const json& e : lines) {
    SCOPED_TRACE(e.dump());
    for (const char* key : {"service", "kind", "name", "parameters", "realtime", "frame"}) EXPECT_TRUE(e.contains(key));
    EXPECT_TRUE(e["realtime"].is_number() && e["frame"].is_number_integer());
  }
  // Lines are appended as the events happen, so real time may stay equal between neighbours but
  // must not go back.
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_LE(lines[i - 1]["realtime"].get<double>(), lines[i]["realtime"].get<double>());
  // Each entry is in the form that Describe gives. Only presence is checked, so the order of the
  // table says nothing about the order in the file.
  for (const char* expected :
       {"social initialize", "social initialized", "social activate_app",
        "game_events start {\"eventsKey\":\"shardshot-local-events-key\"}",
        "game_events parameters {\"achievements\":\"yes\",\"end_game\":\"yes\"}", "design design game start", "social app_event game start",
        "game_events event game_start", "design design game install", "game_events event game_install",
        "game_events event level_win {\"level_number\":5}", "design progression level 5 {\"status\":\"Complete\"}",
        "social app_event level_win 5"})
    EXPECT_TRUE(Has(lines, expected)) << expected;
  const size_t firstCount = lines.size();

  {
    Launch second(data.path / "progress.db");
    AnalyticsManager::Instance();
    second.engine.RunFrames(2);
  }
  lines = ReadLines(file);
  // More lines than before means the second launch appended and did not start the file anew. It
  // also guarantees that the range taken below is not empty.
  ASSERT_GT(lines.size(), firstCount);
  std::vector<json> added(lines.begin() + firstCount, lines.end());
  EXPECT_TRUE(Has(added, "game_events event game_start"));
  // The mark stored by the first launch is read back from progress.db, so the second reports its
  // start without an install.
  EXPECT_FALSE(Has(added, "game_events event game_install"));
  EXPECT_FALSE(Has(added, "design design game install"));
}

TEST(LocalAnalytics, AnswersComeAtTheNextCheckNeverInsideTheCaller) {
  Launch game(":memory:");
  Resources res(DefaultContentDir());
  auto record = LocalAnalytics::Open();
  AnalyticsServices services = LocalAnalytics::MakeServices(record);
  EXPECT_TRUE(record->EventsFile().empty());  // a store in memory writes no file

  std::vector<GameParameters> delivered;
  int initDone = 0;
  // The handler is set before Start, and no answer comes in either call. It arrives with the next
  // engine step, so a caller can finish its own set-up first.
  services.gameEvents->SetParameterHandler([&](const GameParameters& p) { delivered.push_back(p); });
  services.gameEvents->Start();
  services.social->Initialize([&] { ++initDone; }, [](bool) {});
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(initDone, 0);
  EXPECT_FALSE(services.social->IsInitialized());

  game.engine.Step();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0], (GameParameters{{"achievements", "yes"}, {"end_game", "yes"}}));
  EXPECT_EQ(initDone, 1);
  EXPECT_TRUE(services.social->IsInitialized());
  // Five more frames must add nothing: each answer is given once and not on every check.
  game.engine.RunFrames(5);
  EXPECT_EQ(delivered.size(), 1u);
  EXPECT_EQ(initDone, 1);
  EXPECT_TRUE(Has(record->Events(), "social initialized"));
}

TEST(LocalAnalytics, TheDataFolderParametersComeFirstAndABrokenOneFallsBackToContent) {
  struct Case {
    const char* name;
    std::optional<std::string> dataFile;  // remote_parameters.json in the data folder
    GameParameters expected;
    const char* logged;
  };
  // The file in the data folder replaces the content one and is not merged with it: the first case
  // has no "end_game", though the content file does. A file that cannot be used is logged and the
  // content values are taken whole. A missing one is normal and logs nothing.
  const Case cases[] = {
      {"data folder",
       R"({"achievements": "no", "camera_angle": "yes"})",
       {{"achievements", "no"}, {"camera_angle", "yes"}},
       nullptr},
      {"none there", std::nullopt, {{"achievements", "yes"}, {"end_game", "yes"}}, nullptr},
      {"malformed", R"({"achievements": )", {{"achievements", "yes"}, {"end_game", "yes"}}, "malformed JSON"},
      {"not an object", R"(["achievements", "no"])", {{"achievements", "yes"}, {"end_game", "yes"}}, "expected an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data("parameters");
    if (c.dataFile) data.Write("remote_parameters.json", *c.dataFile);
    LogCapture log;
    Resources res(DefaultContentDir());
    // The folder of the store file is the data folder, so placing progress.db here is what makes
    // the file written above count.
    Launch game(data.path / "progress.db");
    auto record = LocalAnalytics::Open();
    EXPECT_EQ(record->ReadRemoteParameters(), c.expected);
    if (c.logged) {
      EXPECT_TRUE(log.Contains((data.path / "remote_parameters.json").string() + ": " + c.logged));
    } else {
      EXPECT_TRUE(log.Lines().empty());
    }
  }
}

TEST(LocalAnalytics, BrokenSettingsAreNamedAndTheGameGoesOn) {
  struct Case {
    const char* name;
    std::string settings;
    const char* message;  // after "<content>/settings/analytics.json"
    // Also decides whether a game start is expected, since that is sent only after the social SDK
    // has answered with success.
    bool socialStarts;
  };
  // In the first text 12 characters come before the end, so the fault is at column 13. The first
  // four faults keep the social SDK from starting. The last one does not: only the file name is
  // replaced by the default and the other settings stay in use.
  const Case cases[] = {
      {"malformed", R"({"gameKey": )", ": line 1, column 13: malformed JSON", false},
      {"wrong type", R"({"gameKey": "g", "eventsKey": "e", "socialAppId": "s", "eventsFile": 5})",
       ": eventsFile: expected a string", false},
      {"unknown field", R"({"gameKey": "g", "eventsKey": "e", "socialAppId": "s", "eventFile": "x"})",
       ": eventFile: unknown field", false},
      {"no social app id", R"({"gameKey": "g", "eventsKey": "e", "socialAppId": ""})", ": socialAppId: is empty",
       false},
      {"a path for the events file",
       R"({"gameKey": "g", "eventsKey": "e", "socialAppId": "s", "eventsFile": "../up.jsonl"})",
       ": eventsFile: '../up.jsonl' is not a plain file name; using 'analytics.jsonl'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir content("content");
    TempDir data("data");
    // The content folder gets this file alone. It has no remote parameters either, which brings
    // about the message counted at the end.
    content.Write("settings/analytics.json", c.settings);
    LogCapture log;
    Resources res(content.path);
    Launch game(data.path / "progress.db");
    AnalyticsManager::Instance();
    game.engine.RunFrames(3);
    AnalyticsManager::Instance().LevelFail(3);

    EXPECT_TRUE(log.Contains(res.FileName("settings/analytics") + c.message));
    EXPECT_EQ(log.Contains("Failed to initialise the social SDK"), !c.socialStarts);
    EXPECT_EQ(log.Contains("SEND EVENT: game start"), c.socialStarts);
    EXPECT_TRUE(log.Contains("SEND EVENT: Fail level 3"));
    // Events still reach the default file in the data folder, and nothing climbs out of it.
    std::vector<json> lines = ReadLines(data.path / "analytics.jsonl");
    // Holds for every case, the unreadable settings included: the game events are recorded even
    // when the social SDK stays off, under the default file name.
    EXPECT_TRUE(Has(lines, "game_events event level_fail {\"level_number\":3}"));
    // From the data folder "../up.jsonl" would lead to its parent, so that is where the file must
    // not appear.
    EXPECT_FALSE(fs::exists(data.path.parent_path() / "up.jsonl"));
    // No remote parameters in this content folder: said once, and no switch is stored.
    EXPECT_EQ(
        log.Count("Remote game parameters: no readable file among [" + (data.path / "remote_parameters.json").string() +
                  ", " + (content.path / "settings" / "remote_parameters.json").string() + "]"),
        1);
    EXPECT_FALSE(game.prefs.HasKey("achievements"));
  }
}

TEST(LocalAnalytics, AnEventsFileThatCannotBeWrittenIsReportedOnceAndEventsStayInMemory) {
  TempDir data("unwritable");
  // A folder of that name makes opening the file fail whatever rights the user has, which changed
  // permissions would not do for an administrator.
  fs::create_directories(data.path / "analytics.jsonl");  // a folder where the file should be
  LogCapture log;
  Resources res(DefaultContentDir());
  Launch game(data.path / "progress.db");
  // The test keeps its own share of the record beside the services, so it can read the events from
  // memory when there is no file to read.
  auto record = LocalAnalytics::Open();
  AnalyticsManager& m = AnalyticsManager::Instance();
  m.SetServices(LocalAnalytics::MakeServices(record));
  game.engine.RunFrames(3);
  // The events after the first failed write must neither be lost nor bring the message again, so
  // the last level is looked up in memory below.
  for (int level = 1; level <= 3; ++level) m.LevelStart(level);

  EXPECT_EQ(log.Count("Analytics events file " + (data.path / "analytics.jsonl").string()), 1);
  EXPECT_TRUE(Has(record->Events(), "game_events event level_start {\"level_number\":3}"));
  EXPECT_TRUE(Has(record->Events(), "design design game start"));
  // The start sequence ran to its end: the failed file did not keep the social answer from
  // arriving or the first launch from being marked.
  EXPECT_EQ(game.prefs.GetInt("First start"), 1);
}
