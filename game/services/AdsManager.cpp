/*
 * Drives the ad network from start-up to each advertisement's end. Start picks the network and
 * initialises it, and OnInitialized then registers the callbacks and asks for the first loads, so
 * nothing is loaded before initialisation has finished. From there the network's reports drive the
 * object: a failed load schedules a retry, and a closed or failed advertisement requests the next
 * one and releases whoever waited for it. Interstitial requests pass a gate made of the showing
 * flag, the running ad timers and the network's readiness. The pause flag links the interstitial
 * reports to the two places that hold the time scale at 0.
 */
#include "game/services/AdsManager.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/base/GInvoke.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/LocalAdNetwork.h"
#include "game/services/PlayStats.h"

namespace shardshot {

namespace {

const Color kBannerBackground{1, 1, 1, 1};

}  // namespace

// Required refuses an absent key and NotEmpty a present but empty one, so the manager does not
// start on a blank unit id from the file.
void AdsSettings::Describe(Fields& f) {
  f("sdkKey", sdkKey, NotEmpty().Required());
  f("rewardedUnit", rewardedUnit, NotEmpty().Required());
  f("interstitialUnit", interstitialUnit, NotEmpty().Required());
  f("bannerUnit", bannerUnit, NotEmpty().Required());
  f("network", network, Required());
}

// Equal bounds pass: a minimum and maximum of 2 give no error, while a minimum of 3 with a maximum
// of 2 is refused.
void AdsSettings::CheckContent(ContentErrors& errors, const std::string& file) const {
  if (network.maxLoadSeconds < network.minLoadSeconds)
    errors.Add(file, "network.maxLoadSeconds", "must not be less than network.minLoadSeconds");
}

// Checks in two stages. The rules between fields run only on data whose single fields have loaded,
// and any error they add turns the whole file down, so callers get complete settings or none.
std::optional<AdsSettings> AdsManager::ReadSettings(Resources& resources) {
  auto loaded = resources.LoadData<AdsSettings>(kSettingsName);  // field faults are reported there
  if (!loaded) return std::nullopt;
  ContentErrors errors;
  loaded->CheckContent(errors, resources.FileName(kSettingsName));
  resources.Report(errors);
  if (!errors.Empty()) return std::nullopt;
  return *loaded;
}

// The exponent is capped before the power is taken: attempt 3 gives 2^3 = 8 seconds, while attempt
// 9 is cut to 6 and gives 64.
float AdsManager::RetryDelay(int attempt) {
  return std::pow(2.0f, static_cast<float>(std::min(kMaxRetryExponent, attempt)));
}

void AdsManager::SetNetwork(std::shared_ptr<AdNetwork> network, AdUnits units) {
  _network = std::move(network);
  _units = std::move(units);
}

// Callbacks and timers reach the manager only while it lives.
std::function<void()> AdsManager::Guard(std::function<void()> action) {
  // The wrapper holds a life token beside the action and tests it first, because the actions
  // capture a bare this that must not be touched once the manager is gone.
  return [life = Life(), action = std::move(action)] {
    if (!life.expired()) action();
  };
}

std::function<void(int)> AdsManager::Guard(std::function<void(int)> action) {
  return [life = Life(), action = std::move(action)](int code) {
    if (!life.expired()) action(code);
  };
}

void AdsManager::Awake() { Object().DontDestroyOnLoad(); }

// A network handed in through SetNetwork skips the settings file. If the file can't be used, the
// method returns with the network still null, and the load and show methods test for that state.
void AdsManager::Start() {
  if (!_network) {
    Resources* resources = Resources::CurrentOrNull();
    if (!resources) {
      Log::Error("ADS: no content folder to read {0}.json from; advertisements are off", kSettingsName);
      return;
    }
    std::optional<AdsSettings> settings = ReadSettings(*resources);
    if (!settings) {
      Log::Error("ADS: {0} is refused; advertisements are off", resources->FileName(kSettingsName));
      return;
    }
    _network = std::make_shared<LocalAdNetwork>(settings->network);
    _units = {settings->sdkKey, settings->rewardedUnit, settings->interstitialUnit, settings->bannerUnit};
  }
  _network->SetSdkKey(_units.sdkKey);
  _network->Initialize(Guard([this] { OnInitialized(); }));
  _network->ShowBanner(_units.banner);
}

void AdsManager::OnInitialized() {
  _network->CreateBanner(_units.banner, BannerPosition::BottomCenter, kBannerBackground);
  // Callbacks are registered before the matching load is requested, so the load's report finds its
  // handler in place.
  _network->SetInterstitialCallbacks({
      .loaded = Guard([this] { OnInterstitialLoaded(); }),
      .loadFailed = Guard([this](int code) { OnInterstitialLoadFailed(code); }),
      .displayed = Guard([this] { OnInterstitialDisplayed(); }),
      .displayFailed = Guard([this](int code) { OnInterstitialDisplayFailed(code); }),
      .hidden = Guard([this] { OnInterstitialHidden(); }),
  });
  LoadInterstitial();
  // The displayed handler needs no Guard because it touches only the play statistics and captures
  // nothing of the manager.
  _network->SetRewardedCallbacks({
      .loaded = Guard([this] { OnRewardedLoaded(); }),
      .loadFailed = Guard([this](int code) { OnRewardedLoadFailed(code); }),
      .displayFailed = Guard([this](int code) { OnRewardedDisplayFailed(code); }),
      .displayed = [] { ++PlayStats::Current().rewardedShown; },
      .clicked = [] {},
      .hidden = Guard([this] { OnRewardedHidden(); }),
      .rewardReceived = Guard([this] { OnRewardReceived(); }),
  });
  LoadRewarded();
  _network->ShowBanner(_units.banner);
}

// Written again each frame, since other code can set the time scale while the interstitial is up.
// HoldPause covers what is set after this component's turn.
void AdsManager::Update() {
  if (_pause) Time::Get().timeScale = 0;
}

// After every component's update too, so a time scale set later in the frame does not leak
// into the next one.
Routine AdsManager::HoldPause() {
  while (_pause) {
    Time::Get().timeScale = 0;
    // Waits by frames, not seconds, because game seconds do not pass at the time scale of 0 that
    // this loop keeps up.
    co_await Wait::Frames(1);
  }
}

bool AdsManager::IsRewardedAdReady() const { return _network && _network->IsRewardedReady(_units.rewarded); }

void AdsManager::ShowRewardedAd() {
  StartAdTimer();
  if (_network) {
    _network->ShowRewarded(_units.rewarded);
  } else {
    // No network: the offer fails as a network's would, after the caller has subscribed.
    GInvoke::Delay(*this, [this] { rewardedFailEvent.Invoke(); }, 0);
  }
  // Reported on the request, whatever becomes of the advertisement. Earned rewards are counted
  // separately in OnRewardReceived.
  AnalyticsManager::Instance().WatchRewarded();
}

void AdsManager::ShowRewardedAd(std::weak_ptr<const void> owner, std::function<void()> rewarded,
                                std::function<void()> notRewarded) {
  rewardedCompletedEvent.RemoveAllListeners();
  rewardedCompletedEvent.AddListener(owner, [this, rewarded = std::move(rewarded)] {
    // The network reports the close after the reward, and OnRewardedHidden then raises the failure
    // event. Emptying that list here keeps notRewarded from running after a reward.
    rewardedFailEvent.RemoveAllListeners();
    rewarded();
  });
  rewardedFailEvent.RemoveAllListeners();
  rewardedFailEvent.AddListener(owner, std::move(notRewarded));
  // Both handlers must be in place before this call, so that no result can arrive without a
  // listener.
  ShowRewardedAd();
}

void AdsManager::ShowInterstitial(std::function<void()> callback) {
  // One on screen already: its caller keeps its callback, this one goes on at once.
  if (_interstitialShowing || !_network || !_mayShowAd || !_network->IsInterstitialReady(_units.interstitial)) {
    // The callback may be empty, and calling an empty std::function throws.
    if (callback) callback();
    return;
  }
  _interstitialEnd.RemoveAllListeners();
  if (callback) _interstitialEnd.AddListener(std::move(callback));
  // Set before the show call and not in the displayed report, which arrives later, so a second
  // request in the same frame already sees it.
  _interstitialShowing = true;
  _network->ShowInterstitial(_units.interstitial);
  StartAdTimer();
  AnalyticsManager::Instance().WatchInterstitial();
}

// Every shown advertisement keeps interstitials away for 35 real seconds from its own show: the
// ban lifts when the last running timer is over.
void AdsManager::StartAdTimer() {
  _mayShowAd = false;
  // Timers are counted because they can overlap. With shows at 0 and 20 seconds, the timer ending
  // at 35 lowers the count from 2 to 1 and the ban stays; the one ending at 55 brings it to 0 and
  // lifts it.
  ++_runningAdTimers;
  GInvoke::Delay(
      *this,
      [this] {
        if (--_runningAdTimers == 0) _mayShowAd = true;
      },
      static_cast<float>(TimerTime));
}

void AdsManager::LoadInterstitial() {
  if (_network) _network->LoadInterstitial(_units.interstitial);
}

void AdsManager::LoadRewarded() {
  if (_network) _network->LoadRewarded(_units.rewarded);
}

// A failed load is tried again after a wait in game time.
Routine AdsManager::RetryLoad(bool interstitial, float delaySeconds) {
  // Game time stands still while an interstitial holds the time scale at 0, so a pending retry
  // waits that out too.
  co_await Wait::Seconds(delaySeconds);
  if (interstitial)
    LoadInterstitial();
  else
    LoadRewarded();
}

void AdsManager::OnInterstitialLoaded() { _intRetryAttempt = 0; }

void AdsManager::OnInterstitialLoadFailed(int errorCode) {
  // Counted before the delay is worked out, so the first failure waits 2^1 = 2 seconds and not 2^0
  // = 1.
  ++_intRetryAttempt;
  float delay = RetryDelay(_intRetryAttempt);
  Log::Info("ADS: interstitial failed to load (error {0}); trying again in {1} s", errorCode, delay);
  StartRoutine("LoadInterstitial", RetryLoad(true, delay));
}

void AdsManager::OnInterstitialDisplayed() {
  ++PlayStats::Current().interstitialsShown;
  // Set here as well as in Update and HoldPause, so the game stops at once, without waiting for
  // the next frame.
  Time::Get().timeScale = 0;
  _pause = true;
  StartRoutine("HoldPause", HoldPause());
}

// Leaves the time scale and the pause flag alone, as only the displayed report sets them. The
// waiting caller is still released, or it would never go on.
void AdsManager::OnInterstitialDisplayFailed(int errorCode) {
  Log::Warning("ADS: interstitial failed to display (error {0})", errorCode);
  LoadInterstitial();
  EndInterstitial();
}

void AdsManager::OnInterstitialHidden() {
  LoadInterstitial();
  EndInterstitial();
  Time::Get().timeScale = 1;
  // Clearing the flag ends both holders: Update stops writing 0 and HoldPause leaves its loop at
  // the next check.
  _pause = false;
}

// The waiting caller goes on, once: its callback leaves the list before it runs, so a callback
// that asks for the next interstitial keeps its own.
void AdsManager::EndInterstitial() {
  _interstitialShowing = false;
  Event<> end = std::move(_interstitialEnd);
  // A moved-from object has no promised content, so the list is emptied explicitly before the
  // callback can add to it.
  _interstitialEnd = {};
  end.Invoke();
}

void AdsManager::OnRewardedLoaded() { _rewardedRetryAttempt = 0; }

void AdsManager::OnRewardedLoadFailed(int errorCode) {
  ++_rewardedRetryAttempt;
  float delay = RetryDelay(_rewardedRetryAttempt);
  Log::Info("ADS: rewarded failed to load (error {0}); trying again in {1} s", errorCode, delay);
  StartRoutine("LoadRewarded", RetryLoad(false, delay));
}

void AdsManager::OnRewardedDisplayFailed(int errorCode) {
  Log::Warning("ADS: rewarded failed to display (error {0})", errorCode);
  LoadRewarded();
  rewardedFailEvent.Invoke();
}

// Runs after each close, rewarded or not. Whether it counts as a failure depends on the listeners
// left: the completion handler of the owner version of ShowRewardedAd has removed them by then.
void AdsManager::OnRewardedHidden() {
  Log::Info("Show rewarded failed");
  rewardedFailEvent.Invoke();
  LoadRewarded();
}

void AdsManager::OnRewardReceived() {
  ++PlayStats::Current().rewardsEarned;
  rewardedCompletedEvent.Invoke();
  Log::Info("Show rewarded completed");
}

}  // namespace shardshot
