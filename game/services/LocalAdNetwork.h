#pragma once
// An ad network that runs inside the game and behaves like a real one: it starts after a delay,
// loads advertisements with latency and fills or fails each request at configurable rates (drawn
// from the game's seeded random generator, so runs repeat), and shows an advertisement as a
// full-screen overlay on top of every other canvas that keeps presses away from the game below.
// An interstitial closes when its countdown runs out or its close button is pressed. A rewarded
// advertisement grants its reward when its countdown runs out and closes a moment later; closing
// it sooner forfeits the reward. The banner is a strip at the bottom or top of the screen.
// Times are real seconds: advertisements play on while the game is paused.
#include <map>
#include <memory>
#include <string>

#include "engine/core/LifeToken.h"
#include "engine/core/Ref.h"
#include "game/services/AdNetwork.h"

namespace shardshot {

class Fields;
class SceneObject;

class LocalAdNetwork : public AdNetwork {
 public:
  /// How the network behaves; read from the "network" part of content/settings/ads.json.
  struct Settings {
    float initSeconds = 0;           // from Initialize to the "initialised" callback
    float minLoadSeconds = 0;        // a load reports after a latency drawn from [min, max]
    float maxLoadSeconds = 0;
    float interstitialFillRate = 0;  // chance that a load fills, 0 to 1
    float rewardedFillRate = 0;
    float interstitialSeconds = 0;   // countdown before an interstitial closes by itself
    float rewardedSeconds = 0;       // countdown before a rewarded advertisement grants its reward
    float rewardedCloseSeconds = 0;  // from the reward to the rewarded advertisement's close
    float bannerHeight = 0;          // canvas units of a 1920-unit-high screen
    void Describe(Fields& f);
  };
  /// Canvases of the advertisement and the banner draw above every game canvas.
  static constexpr int kOverlaySortingOrder = 30000;
  static constexpr int kBannerSortingOrder = kOverlaySortingOrder - 1;

  explicit LocalAdNetwork(Settings settings);
  ~LocalAdNetwork() override;

  /// The behaviour in use.
  const Settings& GetSettings() const { return _settings; }
  /// Changes the behaviour for the requests made from now on.
  void SetSettings(const Settings& settings) { _settings = settings; }
  /// The advertisement overlay on screen, or null.
  SceneObject* Overlay() const { return _overlay.Get(); }
  /// Closes the advertisement on screen as its close button does.
  void CloseOverlay();
  /// The banner strip, or null before it is created.
  SceneObject* Banner() const { return _banner.Get(); }

  void SetSdkKey(const std::string& sdkKey) override;
  void Initialize(std::function<void()> initialized) override;
  bool IsInitialized() const override { return _initialized; }
  void CreateBanner(const std::string& unitId, BannerPosition position, Color background) override;
  void ShowBanner(const std::string& unitId) override;
  void SetInterstitialCallbacks(InterstitialCallbacks callbacks) override;
  void LoadInterstitial(const std::string& unitId) override;
  bool IsInterstitialReady(const std::string& unitId) const override;
  void ShowInterstitial(const std::string& unitId) override;
  void SetRewardedCallbacks(RewardedCallbacks callbacks) override;
  void LoadRewarded(const std::string& unitId) override;
  bool IsRewardedReady(const std::string& unitId) const override;
  void ShowRewarded(const std::string& unitId) override;

 private:
  enum class Format { Interstitial, Rewarded };
  struct Unit {
    bool loading = false;
    bool ready = false;
  };
  void Load(Format format, const std::string& unitId);
  void Show(Format format, const std::string& unitId);
  void OnCountdownOver(int show);
  void Close(int show);
  void Later(std::function<void()> action, float seconds);
  Unit& UnitOf(Format format, const std::string& unitId);
  const Unit* FindUnit(Format format, const std::string& unitId) const;

  Settings _settings;
  std::string _sdkKey;
  bool _initialized = false;
  InterstitialCallbacks _interstitial;
  RewardedCallbacks _rewarded;
  std::map<std::pair<Format, std::string>, Unit> _units;
  Ref<SceneObject> _overlay;
  Ref<SceneObject> _banner;
  bool _bannerShown = false;
  int _shows = 0;  // advertisements shown so far; late calls of an earlier one are ignored
  bool _showingRewarded = false;
  bool _rewardGranted = false;
  LifeToken _life;  // drops late calls after destruction
};

}  // namespace shardshot
