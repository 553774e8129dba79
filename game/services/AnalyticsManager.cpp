#include "game/services/AnalyticsManager.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "game/base/GInvoke.h"
#include "game/base/GamePrefs.h"
#include "game/base/StoredKeys.h"
#include "game/services/LocalAnalytics.h"

namespace shardshot {

namespace {

constexpr float kPreloadSeconds = 1.0f;

// A stored remote switch: 1 is yes, anything else no.
template <typename Switch>
Switch FromStored(int value) {
  return value == 1 ? Switch::Yes : Switch::No;
}

// The stored value of the game parameter "end_game": "no" none, "yes" the default interval, a
// whole number from 1 to the maximum written in digits that interval; anything else nothing.
std::optional<int> EndGameEveryOf(const nlohmann::json& value) {
  // The type is tested first because get_ref throws when the value is not a string.
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  if (text == "no") return 0;
  if (text == "yes") return AnalyticsManager::DefaultEndGameEvery;
  // Three digits at most keep stoi within range, and the digit test refuses signs and spaces. The
  // empty text needs its own test: it has no wrong character, yet stoi would throw on it.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int every = std::stoi(text);
  // The text "0" passes the digit test but is refused here, so "no" is the one way to switch
  // finales off.
  if (every < 1 || every > AnalyticsManager::MaxEndGameEvery) return std::nullopt;
  return every;
}

}  // namespace

std::optional<EndGameFinale> AnalyticsManager::ScheduledFinale(int every, int shownLevel) {
  // The interval is tested before it divides, as 0 means no finales and would be a division by
  // zero.
  if (every <= 0 || shownLevel <= 0 || shownLevel % every != 0) return std::nullopt;
  // Finales alternate, starting with the kick. With an interval of 5, level 5 gives 5 / 5 = 1,
  // odd, a kick; level 10 gives 2, even, a sword; level 7 is no multiple and has none.
  return (shownLevel / every) % 2 == 1 ? EndGameFinale::Kick : EndGameFinale::Sword;
}

void AnalyticsManager::SetServices(AnalyticsServices services) { _services = std::move(services); }

AnalyticsServices& AnalyticsManager::Services() {
  // Each service is filled in separately, so one handed in through SetServices is kept while its
  // missing neighbours become local. The local set is opened only when something is missing.
  if (!_services.design || !_services.gameEvents || !_services.social) {
    AnalyticsServices local = LocalAnalytics::MakeServices(LocalAnalytics::Open());
    if (!_services.design) _services.design = std::move(local.design);
    if (!_services.gameEvents) _services.gameEvents = std::move(local.gameEvents);
    if (!_services.social) _services.social = std::move(local.social);
  }
  return _services;
}

void AnalyticsManager::Start() {
  AnalyticsServices& services = Services();
  if (services.social->IsInitialized()) {
    services.social->ActivateApp();
  } else {
    // Only this branch leads to OnSocialInitialized, and through it to the game start report.
    services.social->Initialize([this] { OnSocialInitialized(); }, [this](bool shown) { OnGameHiddenOrShown(shown); });
  }

  services.gameEvents->SetLogLevelDebug();
  services.gameEvents->EnableMultipleActions();
  services.gameEvents->Start();
  services.gameEvents->SetParameterHandler([this](const GameParameters& p) { OnGameParameters(p); });

  // Written at each start, so another value stored under this key lasts only until then.
  GamePrefs().SetString(StoredKeys::TestCamera, "dynamic_aim");
  services.design->Initialize();

  // The first scene only shows while the services start; then the first level scene takes over.
  GInvoke::Delay(
      *this,
      [this] {
        Engine& engine = Object().GetEngine();
        // The scene is checked when the delay ends, not when it is set, so a game that has already
        // left the first scene is not sent back to level scene 1.
        if (engine.ActiveSceneName() == "Preload") engine.LoadScene(1);
      },
      kPreloadSeconds);
}

// Works from the saved counters, so these must already stand for the level about to be played. The
// finale is reset first, which leaves bonus levels and levels off the schedule without one.
void AnalyticsManager::NextLevel() {
  const PrefsStore& prefs = GamePrefs();
  _endGameState = EndGameState::No;
  _endGameFinale = EndGameFinale::Kick;
  // The level shown on the HUD is the ordinary levels completed plus one; bonus levels have none.
  if (prefs.GetInt(StoredKeys::RewardedLevel) != 1) {
    // With 4 ordinary levels completed the shown level is 5, which on an interval of 5 has a
    // finale.
    if (auto finale = ScheduledFinale(StoredEndGameEvery(), prefs.GetInt(StoredKeys::FakeLevel) + 1)) {
      _endGameState = EndGameState::Yes;
      _endGameFinale = *finale;
    }
  }
  // These four are fixed here and not read from the preferences, so no remote parameter changes
  // them.
  _minigunState = MinigunState::Yes;
  _ragdollState = RagdollState::Yes;
  _jamState = JamState::Yes;
  _threeShotsState = ThreeShotsState::No;
  // The defaults differ: with nothing stored, achievements are on, while the camera angle and
  // small pieces switches are off.
  _achievementsState = FromStored<AchievementsState>(prefs.GetInt(StoredKeys::Achievements, 1));
  _cameraAngle = FromStored<CameraAngle>(prefs.GetInt(StoredKeys::CameraAngle, 0));
  _smallPieces = FromStored<SmallPieces>(prefs.GetInt(StoredKeys::SmallPieces, 0));
}

int AnalyticsManager::StoredEndGameEvery() {
  const PrefsStore& prefs = GamePrefs();
  // An absent key and a stored 0 mean different things: the first gives the default interval, the
  // second no finales.
  if (!prefs.HasKey(StoredKeys::EndGame)) return DefaultEndGameEvery;
  const int every = prefs.GetInt(StoredKeys::EndGame);
  if (every >= 0 && every <= MaxEndGameEvery) return every;
  // A damaged save: played as shipped, and left as it is.
  if (!_reportedBadEndGame)
    Log::Error("Saved progress {}: \"{}\" is {}, expected 0 to {}; a finale follows every {}th level", prefs.Path().string(),
               StoredKeys::EndGame, every, MaxEndGameEvery, DefaultEndGameEvery);
  // Kept so that the error is logged once per manager, although each ordinary level reads the
  // damaged value again.
  _reportedBadEndGame = true;
  return DefaultEndGameEvery;
}

void AnalyticsManager::LevelStart(int levelNumber) {
  SendLevelEvent("level_start", ProgressionStatus::Start, fmt::format("level {0}", levelNumber),
                 fmt::format("level start {0}", levelNumber), levelNumber);
  Log::Info("SEND EVENT: {0} level {1}", ProgressionStatusName(ProgressionStatus::Start), levelNumber);
}

void AnalyticsManager::LevelWin(int levelNumber) {
  SendLevelEvent("level_win", ProgressionStatus::Complete, fmt::format("level {0}", levelNumber),
                 fmt::format("level_win {0}", levelNumber), levelNumber);
  Log::Info("SEND EVENT: {0} level {1}", ProgressionStatusName(ProgressionStatus::Complete), levelNumber);
}

// Sends the same Complete status as LevelWin; the progression text tells them apart, "level finish
// 5" against "level 5".
void AnalyticsManager::LevelFinish(int levelNumber) {
  SendLevelEvent("level_finish", ProgressionStatus::Complete, fmt::format("level finish {0}", levelNumber),
                 fmt::format("level_finish {0}", levelNumber), levelNumber);
  Log::Info("SEND EVENT: {0} level finish {1}", ProgressionStatusName(ProgressionStatus::Complete), levelNumber);
}

void AnalyticsManager::LevelFail(int levelNumber) {
  SendLevelEvent("level_fail", ProgressionStatus::Fail, fmt::format("level {0}", levelNumber),
                 fmt::format("level_fail {0}", levelNumber), levelNumber);
  Log::Info("SEND EVENT: {0} level {1}", ProgressionStatusName(ProgressionStatus::Fail), levelNumber);
}

// One level event goes out in three forms: the event name with the level as its value to game
// events, the status with its text to design analytics, and a single line of text to the social
// SDK.
void AnalyticsManager::SendLevelEvent(const char* gameEvent, ProgressionStatus status, const std::string& progression,
                                      const std::string& appEvent, int levelNumber) {
  AnalyticsServices& services = Services();
  services.gameEvents->RecordEvent(gameEvent, levelNumber);
  services.design->NewProgressionEvent(status, progression);
  services.social->LogAppEvent(appEvent);
}

void AnalyticsManager::WatchInterstitial() {
  SendMessageEvent("interstitial");
  Services().gameEvents->RecordEvent("interstitial");
}

void AnalyticsManager::WatchRewarded() {
  SendMessageEvent("rewarded");
  Services().gameEvents->RecordEvent("rewarded");
}

// Reaches only design analytics and the social SDK. Callers record the game event themselves,
// since its name can differ, as with "game start" and "game_start".
void AnalyticsManager::SendMessageEvent(const std::string& message) {
  AnalyticsServices& services = Services();
  services.design->NewDesignEvent(message);
  services.social->LogAppEvent(message);
  Log::Info("SEND EVENT: {}", message);
}

// Also forgets the remote switches, the finale interval and the first-start mark, so new remote
// values are accepted and the next game start report counts as an install again.
void AnalyticsManager::ResetAll() { GamePrefs().DeleteAll(); }

void AnalyticsManager::OnSocialInitialized() {
  SocialSdk& social = *Services().social;
  // The callback does not itself mean success, so the SDK's state is asked before anything is
  // sent.
  if (!social.IsInitialized()) {
    Log::Warning("Failed to initialise the social SDK");
    return;
  }
  social.ActivateApp();
  ReportGameStart();
}

// Returning to the game sets the time scale to 1 even during an interstitial; AdsManager puts it
// back to 0 while its pause flag is set.
void AnalyticsManager::OnGameHiddenOrShown(bool shown) { Time::Get().timeScale = shown ? 1.0f : 0.0f; }

void AnalyticsManager::ReportGameStart() {
  SendMessageEvent("game start");
  Services().gameEvents->RecordEvent("game_start");
  PrefsStore& prefs = GamePrefs();
  // The mark is written after the install events below, so they go out once per save.
  if (prefs.GetInt(StoredKeys::FirstStart, 0) != 0) return;
  SendMessageEvent("game install");
  Services().gameEvents->RecordEvent("game_install");
  prefs.SetInt(StoredKeys::FirstStart, 1);
}

// A remote switch is taken the first time it arrives and keeps that value from then on.
void AnalyticsManager::OnGameParameters(const GameParameters& parameters) {
  PrefsStore& prefs = GamePrefs();
  for (std::string_view name : {StoredKeys::Achievements, StoredKeys::CameraAngle, StoredKeys::SmallPieces}) {
    auto found = parameters.find(std::string(name));
    // A stored value wins over a remote one. Texts other than "no" and "yes" store nothing, which
    // leaves the switch open for a later delivery.
    if (found == parameters.end() || prefs.HasKey(name) || !found->second.is_string()) continue;
    const std::string& value = found->second.get_ref<const std::string&>();
    if (value == "no")
      prefs.SetInt(name, 0);
    else if (value == "yes")
      prefs.SetInt(name, 1);
  }
  // The finale schedule, taken the same way.
  auto endGame = parameters.find(std::string(StoredKeys::EndGame));
  if (endGame == parameters.end() || prefs.HasKey(StoredKeys::EndGame)) return;
  // The condition tests whether there is a value, not whether it is nonzero, so "no" is stored as
  // 0 and from then on blocks later schedules like any other value.
  if (auto every = EndGameEveryOf(endGame->second)) prefs.SetInt(StoredKeys::EndGame, *every);
}

}  // namespace shardshot
