#pragma once
// The ad mediation service the game talks to: an SDK key and initialisation, a banner unit, and
// interstitial and rewarded units that load, report readiness and show, with callbacks for each
// step. Callbacks arrive on the main thread, between frames, never inside the call that caused
// them.
#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace shardshot {

/// The mediation service's SDK key and the identifiers of the three ad units.
struct AdUnits {
  std::string sdkKey;
  std::string rewarded;
  std::string interstitial;
  std::string banner;
};

/// Where a banner sits on the screen.
enum class BannerPosition { TopCenter, BottomCenter };

/// What an interstitial unit reports. Error codes are the network's.
struct InterstitialCallbacks {
  std::function<void()> loaded;
  std::function<void(int errorCode)> loadFailed;
  std::function<void()> displayed;
  std::function<void(int errorCode)> displayFailed;
  std::function<void()> hidden;
};

/// What a rewarded unit reports. `rewardReceived` and `hidden` are separate: a watched
/// advertisement reports the reward first and the close after it.
struct RewardedCallbacks {
  std::function<void()> loaded;
  std::function<void(int errorCode)> loadFailed;
  std::function<void(int errorCode)> displayFailed;
  std::function<void()> displayed;
  std::function<void()> clicked;
  std::function<void()> hidden;
  std::function<void()> rewardReceived;
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  /// Sets the key that identifies the game to the service; before Initialize.
  virtual void SetSdkKey(const std::string& sdkKey) = 0;
  /// Starts the service; `initialized` runs once it is ready for units.
  virtual void Initialize(std::function<void()> initialized) = 0;
  /// Whether Initialize has finished.
  virtual bool IsInitialized() const = 0;

  /// Creates the banner of `unitId` at `position` with a background colour.
  virtual void CreateBanner(const std::string& unitId, BannerPosition position, Color background) = 0;
  /// Shows the banner of `unitId` (once it is created).
  virtual void ShowBanner(const std::string& unitId) = 0;

  /// Replaces the interstitial callbacks.
  virtual void SetInterstitialCallbacks(InterstitialCallbacks callbacks) = 0;
  /// Starts loading an interstitial of `unitId`; reports loaded or load failed.
  virtual void LoadInterstitial(const std::string& unitId) = 0;
  /// Whether an interstitial of `unitId` is loaded.
  virtual bool IsInterstitialReady(const std::string& unitId) const = 0;
  /// Shows the loaded interstitial; reports displayed then hidden, or display failed.
  virtual void ShowInterstitial(const std::string& unitId) = 0;

  /// Replaces the rewarded callbacks.
  virtual void SetRewardedCallbacks(RewardedCallbacks callbacks) = 0;
  /// Starts loading a rewarded advertisement of `unitId`; reports loaded or load failed.
  virtual void LoadRewarded(const std::string& unitId) = 0;
  /// Whether a rewarded advertisement of `unitId` is loaded.
  virtual bool IsRewardedReady(const std::string& unitId) const = 0;
  /// Shows the loaded rewarded advertisement; reports displayed, reward received if watched to
  /// the end, then hidden; or display failed.
  virtual void ShowRewarded(const std::string& unitId) = 0;
};

}  // namespace shardshot
