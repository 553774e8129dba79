#pragma once
// An ad network the screen tests drive: the rewarded unit is ready when the test says so, an
// interstitial is ready when the test says so, and each advertisement ends when the test says how.
#include <functional>
#include <string>

#include "game/services/AdNetwork.h"

namespace shardshot {

class ScriptedAdNetwork : public AdNetwork {
 public:
  bool rewardedReady = true;
  bool interstitialReady = true;
  int rewardedShown = 0;
  int interstitialShown = 0;

  /// The player watched the rewarded advertisement to the end: the reward, then the close.
  void FinishRewarded() {
    if (rewarded.rewardReceived) rewarded.rewardReceived();
    if (rewarded.hidden) rewarded.hidden();
  }
  /// The player closed the rewarded advertisement early: no reward.
  void CloseRewarded() {
    if (rewarded.hidden) rewarded.hidden();
  }
  /// The interstitial on screen closes.
  void CloseInterstitial() {
    if (interstitial.hidden) interstitial.hidden();
  }

  void SetSdkKey(const std::string&) override {}
  void Initialize(std::function<void()> initialized) override {
    _initialized = true;
    if (initialized) initialized();
  }
  bool IsInitialized() const override { return _initialized; }
  void CreateBanner(const std::string&, BannerPosition, Color) override {}
  void ShowBanner(const std::string&) override {}
  void SetInterstitialCallbacks(InterstitialCallbacks c) override { interstitial = std::move(c); }
  void LoadInterstitial(const std::string&) override {}
  bool IsInterstitialReady(const std::string&) const override { return interstitialReady; }
  void ShowInterstitial(const std::string&) override {
    ++interstitialShown;
    if (interstitial.displayed) interstitial.displayed();
  }
  void SetRewardedCallbacks(RewardedCallbacks c) override { rewarded = std::move(c); }
  void LoadRewarded(const std::string&) override {}
  bool IsRewardedReady(const std::string&) const override { return rewardedReady; }
  void ShowRewarded(const std::string&) override { ++rewardedShown; }

  InterstitialCallbacks interstitial;
  RewardedCallbacks rewarded;

 private:
  bool _initialized = false;
};

}  // namespace shardshot
