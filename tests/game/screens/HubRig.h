#pragma once
// The level fixture with the HUD hub at hand and an ad network the test drives: the rewarded
// unit is ready when the test says so, interstitials are always ready, and each advertisement
// ends when the test says how.
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "game/level/EcsStartup.h"
#include "game/screens/EmitterUc.h"
#include "game/services/AdNetwork.h"
#include "game/services/AdsManager.h"
#include "tests/game/fixture/LevelFixture.h"

namespace shardshot {

class HubAdNetwork : public AdNetwork {
 public:
  bool rewardedReady = true;
  int rewardedShown = 0;
  int interstitialShown = 0;

  /// The player watched the rewarded advertisement to the end: the reward, then the close.
  void FinishRewarded() {
    if (rewarded.rewardReceived) rewarded.rewardReceived();
    if (rewarded.hidden) rewarded.hidden();
  }
  /// The player closed the rewarded advertisement early.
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
  bool IsInterstitialReady(const std::string&) const override { return true; }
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

class HubRig : public LevelFixture {
 protected:
  HubRig() {
    ads = std::make_shared<HubAdNetwork>();
    AdsManager::Instance().SetNetwork(ads, AdUnits{"key", "rewarded", "interstitial", "banner"});
  }

  /// Starts the level and finds its HUD hub.
  void StartHub() {
    StartLevel();
    hub = Startup().emitterUc.Get();
    ASSERT_NE(hub, nullptr);
  }

  static bool Shown(const Ref<SceneObject>& o) { return o && o->ActiveSelf(); }

  std::shared_ptr<HubAdNetwork> ads;
  EmitterUc* hub = nullptr;
};

}  // namespace shardshot
