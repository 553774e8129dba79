#pragma once
// The process-wide analytics object. It starts the design/progression service, the game-event
// service and the social SDK, sends them the game's events (game start, first install, level
// start / win / finish / fail, advertisement views), and holds eight feature switches the rest
// of the game reads. Three switches and the bonus finale schedule can be set once from the
// game-event service's remote game parameters; they are kept in saved progress and take effect
// at the next level start. On the
// first scene ("Preload") it moves the game on to the first level scene after one second.
#include <optional>
#include <string>

#include "game/base/Singleton.h"
#include "game/services/AnalyticsServices.h"

namespace shardshot {

enum class EndGameState { No = 0, Yes = 1 };
/// Which finale follows the last stop while the end-game switch is Yes.
enum class EndGameFinale { Kick = 0, Sword = 1 };
enum class MinigunState { No = 0, Yes = 1 };
enum class RagdollState { No = 0, Yes = 1 };
enum class JamState { No = 0, Yes = 1 };
enum class ThreeShotsState { No = 0, Yes = 1 };
enum class AchievementsState { No = 0, Yes = 1 };
enum class CameraAngle { No = 0, Yes = 1 };
enum class SmallPieces { No = 0, Yes = 1 };

class AnalyticsManager : public Singleton<AnalyticsManager> {
  SHARDSHOT_COMPONENT(AnalyticsManager)
 public:
  // The feature switches, as at creation; NextLevel refreshes them. The game reads them directly.
  EndGameState _endGameState = EndGameState::No;
  EndGameFinale _endGameFinale = EndGameFinale::Kick;
  MinigunState _minigunState = MinigunState::Yes;
  RagdollState _ragdollState = RagdollState::Yes;
  JamState _jamState = JamState::Yes;
  ThreeShotsState _threeShotsState = ThreeShotsState::Yes;
  AchievementsState _achievementsState = AchievementsState::Yes;
  CameraAngle _cameraAngle = CameraAngle::No;
  SmallPieces _smallPieces = SmallPieces::No;

  /// Whether the bonus finale runs and broken parts become finale fragments.
  EndGameState GetEndGameState() const { return _endGameState; }
  /// Which finale it is: the kicked giant or the sword.
  EndGameFinale GetEndGameFinale() const { return _endGameFinale; }
  /// Whether enemies may carry the minigun.
  MinigunState GetMinigunState() const { return _minigunState; }
  /// Whether an enemy with a puppet uses it.
  RagdollState GetRagdollState() const { return _ragdollState; }
  /// Whether a puppet in use gets the stiff muscle settings.
  JamState GetJamState() const { return _jamState; }
  /// Whether early-level enemies die after more than two hits.
  ThreeShotsState GetThreeShotsState() const { return _threeShotsState; }
  /// Whether achievement offers are made.
  AchievementsState GetAchievementsState() const { return _achievementsState; }
  /// The remote camera-angle switch (read by nobody yet).
  CameraAngle GetCameraAngle() const { return _cameraAngle; }
  /// The remote small-pieces switch (read by nobody yet).
  SmallPieces GetSmallPieces() const { return _smallPieces; }

  /// A finale after every this many ordinary levels when nothing is stored (as shipped).
  static constexpr int DefaultEndGameEvery = 5;
  /// The longest finale interval the game parameter "end_game" can set.
  static constexpr int MaxEndGameEvery = 100;
  /// The finale that follows the ordinary level shown on the HUD as `shownLevel` when one comes
  /// every `every` levels (0: never): none off the schedule; the 1st, 3rd, ... a kick, the 2nd,
  /// 4th, ... a sword.
  static std::optional<EndGameFinale> ScheduledFinale(int every, int shownLevel);

  /// Hands in the services to report to; call before the first frame. Without this call the
  /// local services are made on first need.
  void SetServices(AnalyticsServices services);

  /// Refreshes the switches at a level start, the remote ones from saved progress; the end-game
  /// switch and the finale kind follow the stored schedule for the level about to be played
  /// (never in a rewarded level).
  void NextLevel();
  /// Reports that the level numbered `levelNumber` (index + 1) started.
  void LevelStart(int levelNumber);
  /// Reports that the level was won.
  void LevelWin(int levelNumber);
  /// Reports that the level's kick finale was finished.
  void LevelFinish(int levelNumber);
  /// Reports that the level was lost.
  void LevelFail(int levelNumber);
  /// Reports that an interstitial advertisement was shown.
  void WatchInterstitial();
  /// Reports that a rewarded advertisement was shown.
  void WatchRewarded();
  /// Reports a plain named event to the design service and the social SDK, and logs it.
  void SendMessageEvent(const std::string& message);
  /// Deletes every key of saved progress.
  void ResetAll();

  /// Starts the services and schedules the move from "Preload" to the first level scene.
  void Start() override;

 private:
  AnalyticsServices& Services();
  void SendLevelEvent(const char* gameEvent, ProgressionStatus status, const std::string& progression,
                      const std::string& appEvent, int levelNumber);
  void OnSocialInitialized();
  void OnGameHiddenOrShown(bool shown);
  void ReportGameStart();
  void OnGameParameters(const GameParameters& parameters);
  // The stored finale interval, or the default (reported once) when it is out of range.
  int StoredEndGameEvery();

  bool _reportedBadEndGame = false;

  AnalyticsServices _services;
};

}  // namespace shardshot
