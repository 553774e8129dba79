#pragma once
// The process-wide advertisement object. It keeps one interstitial and one rewarded
// advertisement loaded from the ad network, retries failed loads after 2, 4, 8 ... 64 seconds of
// game time (a successful load starts the count again), shows a banner, freezes the game while an
// interstitial is on screen, keeps interstitials at least 35 seconds of real time away from any
// shown advertisement, and tells the offering screen how a rewarded advertisement ended through
// two listener lists: `rewardedCompletedEvent` when the reward is earned, then
// `rewardedFailEvent` when the advertisement closes (also after a completed one).
//
// Users of the rewarded events remove all listeners before subscribing their own, and the
// completion handler removes the failure listeners first.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "game/base/Singleton.h"
#include "game/services/AdNetwork.h"
#include "game/services/LocalAdNetwork.h"

namespace shardshot {

class ContentErrors;
class Fields;
class Resources;

/// content/settings/ads.json: the deployment's SDK key and unit ids, and how the local network
/// behaves. Every key is required; the file is refused whole when anything is wrong.
struct AdsSettings {
  std::string sdkKey;
  std::string rewardedUnit;
  std::string interstitialUnit;
  std::string bannerUnit;
  LocalAdNetwork::Settings network;

  void Describe(Fields& f);
  /// The rules between fields, after each field passed its own.
  void CheckContent(ContentErrors& errors, const std::string& file) const;
};

class AdsManager : public Singleton<AdsManager> {
  SHARDSHOT_COMPONENT(AdsManager)
 public:
  /// Seconds of real time after a shown advertisement during which no interstitial is shown.
  static constexpr int TimerTime = 35;
  /// The longest load retry back-off is 2^kMaxRetryExponent seconds.
  static constexpr int kMaxRetryExponent = 6;
  /// The settings file in the content folder.
  static constexpr const char* kSettingsName = "settings/ads";

  /// Raised when the player has earned the reward of a rewarded advertisement.
  Event<> rewardedCompletedEvent;
  /// Raised when a rewarded advertisement closes (after a completed one too) or fails to show.
  Event<> rewardedFailEvent;

  /// The settings of `resources`' folder, or nothing when the file is missing or faulty; each
  /// fault is reported to `resources` once.
  static std::optional<AdsSettings> ReadSettings(Resources& resources);

  /// Hands in the ad network and the SDK key and unit ids; call before the first frame. Without
  /// it a local network is made from content/settings/ads.json at start.
  void SetNetwork(std::shared_ptr<AdNetwork> network, AdUnits units);
  /// The network in use (null before start when none was handed in).
  AdNetwork* Network() const { return _network.get(); }

  /// Whether the rewarded unit has an advertisement loaded.
  bool IsRewardedAdReady() const;
  /// Shows the rewarded advertisement; check IsRewardedAdReady first and subscribe to the two
  /// rewarded events around the call.
  void ShowRewardedAd();
  /// Shows the rewarded advertisement with its result going to these handlers alone, while
  /// `owner` lives: the listeners of both rewarded events are replaced first (an advertisement
  /// can end inside the call), and once the reward is earned the close that follows is no
  /// failure. `rewarded` runs when the reward is earned; `notRewarded` when it closes early or
  /// fails to show.
  void ShowRewardedAd(std::weak_ptr<const void> owner, std::function<void()> rewarded,
                      std::function<void()> notRewarded);
  /// Shows an interstitial if one is ready and none was shown in the last 35 seconds; `callback`
  /// runs once, when it closes or fails to show, or at once when none is shown.
  void ShowInterstitial(std::function<void()> callback);

  /// Whether an interstitial may be shown now (no advertisement in the last 35 seconds).
  bool MayShowAd() const { return _mayShowAd; }
  /// Whether an interstitial is on screen (the time scale is held at 0).
  bool IsPaused() const { return _pause; }
  /// Consecutive interstitial load failures.
  int InterstitialRetryAttempt() const { return _intRetryAttempt; }
  /// Consecutive rewarded load failures.
  int RewardedRetryAttempt() const { return _rewardedRetryAttempt; }
  /// Seconds until the next load after `attempt` consecutive failures: 2^min(6, attempt).
  static float RetryDelay(int attempt);

  /// Keeps the object across scene loads.
  void Awake() override;
  /// Sets the SDK key, initialises the network and asks for the banner.
  void Start() override;
  /// Holds the time scale at 0 while an interstitial shows.
  void Update() override;

 private:
  std::function<void()> Guard(std::function<void()> action);
  std::function<void(int)> Guard(std::function<void(int)> action);
  void OnInitialized();
  void LoadInterstitial();
  void LoadRewarded();
  void StartAdTimer();
  void OnInterstitialLoaded();
  void OnInterstitialLoadFailed(int errorCode);
  void OnInterstitialDisplayed();
  void OnInterstitialDisplayFailed(int errorCode);
  void OnInterstitialHidden();
  void EndInterstitial();
  void OnRewardedLoaded();
  void OnRewardedLoadFailed(int errorCode);
  void OnRewardedDisplayFailed(int errorCode);
  void OnRewardedHidden();
  void OnRewardReceived();

  Routine HoldPause();
  Routine RetryLoad(bool interstitial, float delaySeconds);

  Event<> _interstitialEnd;  // holds the waiting caller's callback
  bool _interstitialShowing = false;  // shown and not yet hidden or failed
  std::shared_ptr<AdNetwork> _network;
  AdUnits _units;
  bool _mayShowAd = true;
  int _intRetryAttempt = 0;
  int _rewardedRetryAttempt = 0;
  bool _pause = false;
  int _runningAdTimers = 0;
};

}  // namespace shardshot
