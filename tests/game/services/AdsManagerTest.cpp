// The advertisement object on the local ad network: load retries with back-off, the order of the
// rewarded events, the spacing and the freeze of interstitials, the overlay over the game, and
// the settings file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ContentLocation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "engine/device/DeviceModule.h"
#include "engine/device/Input.h"
#include "engine/device/ScriptedPointer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerDownRelay.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"
#include "game/services/AdsManager.h"
#include "game/services/LocalAdNetwork.h"

using namespace shardshot;
namespace fs = std::filesystem;

namespace {

// The three unit ids differ from one another, so a call meant for one format cannot pass for a
// call to another.
const AdUnits kUnits{std::string(86, 'K'), "00000000000000a1", "00000000000000b2", "00000000000000c3"};

// Starts at once, loads at once and always fills; interstitials run 3 s, rewarded ads 5 s and
// close 1 s after their reward.
LocalAdNetwork::Settings Instant() {
  LocalAdNetwork::Settings s;
  s.initSeconds = 0;
  // Both ends of the load time are zero, so a request is answered without a wait of its own. The
  // gaps the retry tests measure then come from the manager's delay alone.
  s.minLoadSeconds = s.maxLoadSeconds = 0;
  s.interstitialFillRate = s.rewardedFillRate = 1;
  s.interstitialSeconds = 3;
  s.rewardedSeconds = 5;
  s.rewardedCloseSeconds = 1;
  s.bannerHeight = 150;
  return s;
}

// The local network with every request written down with the game time it was made at.
class TapNetwork : public AdNetwork {
 public:
  explicit TapNetwork(std::shared_ptr<LocalAdNetwork> local) : local(std::move(local)) {}
  struct Request {
    std::string what;
    float gameTime;
  };
  // AdsRun keeps this same object in its own `local`, so a test can change fill rates or look at
  // the overlay while the manager talks only to the tap.
  std::shared_ptr<LocalAdNetwork> local;
  std::vector<Request> requests;

  // Returns the times in the order the requests were made, because Note appends. The retry tests
  // rely on this when they pair the n-th failure with the load after it.
  std::vector<float> TimesOf(const std::string& what) const {
    std::vector<float> out;
    for (auto& r : requests)
      if (r.what == what) out.push_back(r.gameTime);
    return out;
  }

  void SetSdkKey(const std::string& k) override { local->SetSdkKey(k); }
  void Initialize(std::function<void()> done) override { local->Initialize(std::move(done)); }
  bool IsInitialized() const override { return local->IsInitialized(); }
  void CreateBanner(const std::string& u, BannerPosition p, Color c) override { local->CreateBanner(u, p, c); }
  void ShowBanner(const std::string& u) override { local->ShowBanner(u); }
  // The manager's failure callback is copied out before the member is replaced, so the wrapper
  // calls the manager and not itself. It holds a plain `this`, so the tap must live as long as the
  // local network can still report a failure; AdsRun keeps both for the length of a test.
  void SetInterstitialCallbacks(InterstitialCallbacks c) override {
    auto failed = c.loadFailed;
    c.loadFailed = [this, failed](int code) {
      Note("interstitial load failed");
      failed(code);
    };
    local->SetInterstitialCallbacks(std::move(c));
  }
  // The note comes before the forwarded call, so the load is listed ahead of its own failure even
  // if the network were to answer inside the call.
  void LoadInterstitial(const std::string& u) override {
    Note("load interstitial");
    local->LoadInterstitial(u);
  }
  bool IsInterstitialReady(const std::string& u) const override { return local->IsInterstitialReady(u); }
  void ShowInterstitial(const std::string& u) override { local->ShowInterstitial(u); }
  // Wrapped like the interstitial callbacks. Only failures are noted; the other callbacks go to
  // the local network as the manager gave them.
  void SetRewardedCallbacks(RewardedCallbacks c) override {
    auto failed = c.loadFailed;
    c.loadFailed = [this, failed](int code) {
      Note("rewarded load failed");
      failed(code);
    };
    local->SetRewardedCallbacks(std::move(c));
  }
  void LoadRewarded(const std::string& u) override {
    Note("load rewarded");
    local->LoadRewarded(u);
  }
  bool IsRewardedReady(const std::string& u) const override { return local->IsRewardedReady(u); }
  void ShowRewarded(const std::string& u) override { local->ShowRewarded(u); }

 private:
  // The stamp is game time, the clock the retries wait in, and not real time. With the time scale
  // at 0 it stands still.
  void Note(std::string what) { requests.push_back({std::move(what), Time::Get().time}); }
};

// One headless run with the device and UI modules and the advertisement object. The store comes
// before the engine, which flushes it when it shuts down.
struct AdsRun {
  // Declared first, so it is built before the other members and destroyed after them. Messages
  // logged while the manager starts up are therefore in it, which the broken-settings test needs.
  LogCapture log;
  PrefsStore prefs{":memory:"};
  Resources resources;
  Engine engine;
  std::shared_ptr<ScriptedPointer> finger = std::make_shared<ScriptedPointer>();
  std::shared_ptr<LocalAdNetwork> local;
  std::shared_ptr<TapNetwork> tap;
  // Not owned by the run. It is fetched only after the engine has its store, its modules and an
  // active scene.
  AdsManager* ads = nullptr;

  // With `settings` the manager gets a local network made from them; without, it reads the
  // settings file of `contentDir`.
  explicit AdsRun(std::optional<LocalAdNetwork::Settings> settings = Instant(),
                  fs::path contentDir = DefaultContentDir())
      : resources(std::move(contentDir)) {
    engine.SetPrefs(&prefs);
    auto device = std::make_unique<DeviceModule>(720, 1280);
    // The plain pointer is taken before the module is moved into the engine, because `device` is
    // empty after the move. The engine then owns the module, and the pointer source below reads
    // through this pointer.
    DeviceModule* input = device.get();
    device->AddPointerSource(finger);
    engine.AddModule(std::move(device));
    // The UI is built from the default content even when `contentDir` is another folder: the
    // folder made by the broken-settings test holds nothing but settings files.
    auto ui = std::make_unique<UiModule>(engine, DefaultContentDir());
    ui->SetPointerSource([input] {
      const PrimaryPointer& p = input->GetInput().Pointer();
      return PointerState{p.position, p.pressed, p.released, p.held};
    });
    ui->SetScreenSize(input->GetInput().ScreenSize());
    engine.AddModule(std::move(ui));
    // The loader builds nothing, so a scene holds only what the test and the services put there.
    engine.SetSceneLoader([](Engine&, const std::string&) {});
    engine.SetBuildScenes({"Preload", "Level"});
    engine.LoadSceneNow("Level");
    ads = &AdsManager::Instance();
    // Without settings both `local` and `tap` stay null. SetFill and OverlayPoint use `local`
    // directly, so they are only for runs that were given settings.
    if (settings) {
      local = std::make_shared<LocalAdNetwork>(*settings);
      tap = std::make_shared<TapNetwork>(local);
      ads->SetNetwork(tap, kUnits);
    }
  }

  void Step(int frames = 1) { engine.RunFrames(frames); }
  // Converts to whole frames, rounding to the nearest so that a quotient just under a whole number
  // does not lose a frame. It counts frames, not game time, so it also moves real time on while
  // the time scale is 0.
  void StepSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds / Time::kHeadlessFrame))); }
  // The condition is tested before each step, so one that already holds costs no frame. When the
  // limit runs out the condition is asked once more and its answer returned, which is why callers
  // wrap the call in ASSERT_TRUE.
  template <typename F>
  bool StepUntil(F done, int limit = 20000) {
    for (int i = 0; i < limit && !done(); ++i) engine.Step();
    return done();
  }
  double Now() const { return Time::Get().Realtime(); }

  // Sets fill rates for the requests made from now on.
  void SetFill(float interstitial, float rewarded) {
    // Starts from the current settings, so the load times and advertisement lengths stay as they
    // were and only the two rates change.
    LocalAdNetwork::Settings s = local->GetSettings();
    s.interstitialFillRate = interstitial;
    s.rewardedFillRate = rewarded;
    local->SetSettings(s);
  }
  // The centre of an element of the advertisement on screen, in pixels.
  Vec2 OverlayPoint(const std::string& child) const {
    // Needs an advertisement on screen, since the overlay is used without a null check. An unknown
    // child name marks the test as failed but lets it run on with the point (0, 0).
    SceneObject* overlay = local->Overlay();
    for (Transform* t : overlay->GetTransform().Children())
      if (t->Object().Name() == child) return t->Object().GetComponent<RectTransform>()->ScreenRect().Center();
    ADD_FAILURE() << "the advertisement has no " << child;
    return {};
  }
};

constexpr float kFrame = Time::kHeadlessFrame;

// ----------------------------------------------------------------------------------------------
// Load retries

struct RetryCase {
  const char* name;
  bool interstitial;
};

class AdsLoadRetry : public ::testing::TestWithParam<RetryCase> {};

// Failed loads come back after 2, 4, 8, 16, 32 and then 64 seconds of game time; a filled load
// starts the count again, so the next failure waits 2 seconds.
TEST_P(AdsLoadRetry, BacksOffByDoublingUpTo64SecondsAndStartsOverAfterALoad) {
  const RetryCase& c = GetParam();
  AdsRun run;
  // Only the format under test fails. The other one fills, so its retries do not run beside the
  // ones being timed.
  run.SetFill(c.interstitial ? 0 : 1, c.interstitial ? 1 : 0);
  const std::string load = c.interstitial ? "load interstitial" : "load rewarded";
  const std::string failed = c.interstitial ? "interstitial load failed" : "rewarded load failed";
  auto attempts = [&] { return c.interstitial ? run.ads->InterstitialRetryAttempt() : run.ads->RewardedRetryAttempt(); };

  // The seven gaps add up to 190 seconds, which the default frame limit of StepUntil has to cover.
  // The second 64 shows that the cap holds: plain doubling would give 128 there.
  const std::vector<float> gaps{2, 4, 8, 16, 32, 64, 64};
  // Eight loads are the first request and seven retries. Load i + 1 answers failure i, so the loop
  // below needs only the first seven failures.
  ASSERT_TRUE(run.StepUntil([&] { return run.tap->TimesOf(load).size() == gaps.size() + 1; }));
  std::vector<float> loads = run.tap->TimesOf(load), failures = run.tap->TimesOf(failed);
  for (size_t i = 0; i < gaps.size(); ++i) {
    SCOPED_TRACE("retry " + std::to_string(i + 1));
    // The lower bound gives way only for float rounding, while the upper one allows two frames,
    // because a retry can go out only on a frame. For i = 2 the wait between the third failure and
    // the fourth load must lie between 7.999 seconds and 8 seconds plus two frames.
    EXPECT_GE(loads[i + 1] - failures[i], gaps[i] - 1e-3f);
    EXPECT_LE(loads[i + 1] - failures[i], gaps[i] + 2 * kFrame);
  }

  // The next retry fills: the count starts over and the advertisement is ready.
  run.SetFill(1, 1);
  // The pending retry is the ninth load and the first one made with the new rates. The two frames
  // after it leave time for the answer to reach the manager.
  ASSERT_TRUE(run.StepUntil([&] { return run.tap->TimesOf(load).size() == gaps.size() + 2; }));
  run.Step(2);
  EXPECT_EQ(attempts(), 0);

  // The next load (after the shown advertisement closes) fails and waits 2 seconds, not 128.
  run.SetFill(0, 0);
  if (c.interstitial) {
    run.ads->ShowInterstitial([] {});
  } else {
    ASSERT_TRUE(run.ads->IsRewardedAdReady());
    run.ads->ShowRewardedAd();
  }
  size_t before = run.tap->TimesOf(load).size();
  // Two more loads are awaited: the one that follows the close, which fails, and its retry.
  ASSERT_TRUE(run.StepUntil([&] { return run.tap->TimesOf(load).size() == before + 2; }));
  loads = run.tap->TimesOf(load);
  failures = run.tap->TimesOf(failed);
  // The index counts on the retry being answered within the frame that made it, as the zero load
  // time allows. The last failure is then the retry's own, and the one before it began the
  // two-second wait.
  EXPECT_NEAR(loads.back() - failures[failures.size() - 2], 2.0f, 2 * kFrame);
  EXPECT_EQ(attempts(), 2) << "that retry failed too, and the count goes on from 1";
}

// The generator makes each case's name the end of its test name. GoogleTest wants those names
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Formats, AdsLoadRetry,
                         ::testing::Values(RetryCase{"Interstitial", true}, RetryCase{"Rewarded", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Retries wait in game time: while the game is paused they wait with it.
TEST(AdsLoadRetryTime, ARetryWaitsWhileTheGameIsPaused) {
  AdsRun run;
  run.SetFill(0, 1);
  ASSERT_TRUE(run.StepUntil([&] { return run.ads->InterstitialRetryAttempt() == 1; }));
  // Ten seconds are five times the first delay, so a retry counted in real time would go out
  // during the pause and raise the count to 2.
  Time::Get().timeScale = 0;
  run.StepSeconds(10);
  EXPECT_EQ(run.tap->TimesOf("load interstitial").size(), 1u);
  Time::Get().timeScale = 1;
  // Slightly more than the 2-second delay, and far less than the 4 seconds that follow the second
  // failure, so exactly one more load is due.
  run.StepSeconds(2.1f);
  EXPECT_EQ(run.tap->TimesOf("load interstitial").size(), 2u);
}

// ----------------------------------------------------------------------------------------------
// Rewarded advertisements

struct RewardedCase {
  const char* name;
  bool filled;             // an advertisement was loaded
  float closeAfter;        // seconds after the show the player presses close; < 0 never
  bool dropFailOnComplete; // the completion handler removes the failure listeners
  std::vector<std::string> expected;
};

class AdsRewarded : public ::testing::TestWithParam<RewardedCase> {};

// The game is paused under the offer (time scale 0): the advertisement counts in real time.
TEST_P(AdsRewarded, ReportsTheRewardThenTheCloseAsSeparateEvents) {
  const RewardedCase& c = GetParam();
  AdsRun run;
  run.SetFill(1, c.filled ? 1 : 0);
  run.Step(3);
  ASSERT_EQ(run.ads->IsRewardedAdReady(), c.filled);
  // The pause begins only after the load has been answered, so readiness is settled before the
  // clock stops.
  Time::Get().timeScale = 0;

  struct Seen {
    std::string what;
    int frame;
    double time;
  };
  std::vector<Seen> seen;
  AdsManager& ads = *run.ads;
  // Drops whatever was listening before, so `seen` and the later removal concern only the two
  // listeners added here.
  ads.rewardedCompletedEvent.RemoveAllListeners();
  ads.rewardedFailEvent.RemoveAllListeners();
  ads.rewardedCompletedEvent.AddListener([&] {
    // The close is a separate, later event, so a handler that has its reward can unsubscribe from
    // failure in time. The expected list for that case is therefore just "completed".
    if (c.dropFailOnComplete) AdsManager::Instance().rewardedFailEvent.RemoveAllListeners();
    seen.push_back({"completed", Time::Get().frameCount, run.Now()});
  });
  ads.rewardedFailEvent.AddListener([&] { seen.push_back({"closed", Time::Get().frameCount, run.Now()}); });
  double shownAt = run.Now();
  ads.ShowRewardedAd();
  EXPECT_TRUE(seen.empty()) << "nothing is reported inside the call";

  // The advertisement gives its reward at 5 seconds and closes itself at 6. A press at 2 seconds
  // brings only "closed", while a press at 5.5 seconds falls between the two and still brings both
  // events.
  if (c.closeAfter >= 0) {
    run.StepSeconds(c.closeAfter);
    run.finger->Tap(run.OverlayPoint("Close"));
  }
  // Eight seconds outlast the whole advertisement, so the overlay is gone and the next load
  // answered by the time of the checks, whether or not close was pressed.
  run.StepSeconds(8);

  std::vector<std::string> order;
  for (auto& s : seen) order.push_back(s.what);
  EXPECT_EQ(order, c.expected);
  EXPECT_EQ(run.local->Overlay(), nullptr);
  if (!seen.empty() && seen[0].what == "completed") {
    EXPECT_NEAR(seen[0].time - shownAt, 5.0, 3 * kFrame) << "the reward comes when the countdown is over";
    EXPECT_TRUE(run.log.Contains("Show rewarded completed"));
  }
  if (seen.size() == 2) {
    EXPECT_GT(seen[1].frame, seen[0].frame);
  }
  // The count is one in all five cases, so the report depends neither on a reward nor on an
  // advertisement having been loaded.
  EXPECT_EQ(run.log.Count("SEND EVENT: rewarded"), 1);
  // A new one is loaded for the next offer.
  EXPECT_EQ(run.ads->IsRewardedAdReady(), c.filled);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, AdsRewarded,
    ::testing::Values(RewardedCase{"WatchedToTheEnd", true, -1, false, {"completed", "closed"}},
                      RewardedCase{"WatchedWithAHandlerThatDropsTheFailure", true, -1, true, {"completed"}},
                      RewardedCase{"ClosedEarly", true, 2, false, {"closed"}},
                      RewardedCase{"ClosedAfterTheReward", true, 5.5f, false, {"completed", "closed"}},
                      RewardedCase{"NoneLoaded", false, -1, false, {"closed"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ----------------------------------------------------------------------------------------------
// Interstitials

struct SpacingCase {
  const char* name;
  // Listed oldest first, with falling numbers of seconds; the stepping below takes differences
  // between neighbours and needs that order.
  std::vector<std::pair<const char*, float>> earlier;  // advertisements shown that many seconds before
  bool filled;
  bool shown;
};

class AdsInterstitialSpacing : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(AdsInterstitialSpacing, ShowsOnlyWhenReadyAndNoAdvertisementInTheLast35Seconds) {
  const SpacingCase& c = GetParam();
  AdsRun run;
  run.SetFill(c.filled ? 1 : 0, 1);
  run.Step(3);
  // The earlier advertisements, oldest first, each that many seconds before the level asks.
  for (size_t i = 0; i < c.earlier.size(); ++i) {
    auto [kind, ago] = c.earlier[i];
    if (std::string(kind) == "interstitial")
      run.ads->ShowInterstitial([] {});
    else
      run.ads->ShowRewardedAd();
    // Steps by the difference to the next entry's age, and by the full age after the last. For
    // {40, 10} that is 30 seconds and then 10, so the level asks 40 seconds after the first and 10
    // after the second.
    run.StepSeconds(i + 1 < c.earlier.size() ? ago - c.earlier[i + 1].second : ago);
  }
  // An earlier interstitial has already logged its own line, so only the growth counts. In the
  // 36-second case the total goes from 1 to 2.
  int reportedBefore = run.log.Count("SEND EVENT: interstitial");

  int calls = 0;
  run.ads->ShowInterstitial([&] { ++calls; });
  EXPECT_EQ(calls, c.shown ? 0 : 1) << "the callback runs at once exactly when nothing is shown";
  run.Step();
  EXPECT_EQ(run.local->Overlay() != nullptr, c.shown);
  EXPECT_EQ(run.log.Count("SEND EVENT: interstitial") - reportedBefore, c.shown ? 1 : 0);
  // Five seconds cover the 3-second countdown. A shown interstitial has then made its one call,
  // and a skipped one must not have made a second.
  run.StepSeconds(5);
  EXPECT_EQ(calls, 1) << "and once when the interstitial closes";
}

// The 36-second cases show that the spacing runs from the show and not from the close: a rewarded
// advertisement lasting 6 seconds closed only 30 seconds before, yet the interstitial may appear.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdsInterstitialSpacing,
    ::testing::Values(SpacingCase{"NothingShownBefore", {}, true, true},
                      SpacingCase{"Interstitial20sAgo", {{"interstitial", 20}}, true, false},
                      SpacingCase{"Interstitial36sAgo", {{"interstitial", 36}}, true, true},
                      SpacingCase{"Rewarded20sAgo", {{"rewarded", 20}}, true, false},
                      SpacingCase{"Rewarded34sAgo", {{"rewarded", 34}}, true, false},
                      SpacingCase{"Rewarded36sAgo", {{"rewarded", 36}}, true, true},
                      SpacingCase{"Rewarded40sAnd10sAgo", {{"rewarded", 40}, {"rewarded", 10}}, true, false},
                      SpacingCase{"NoneLoaded", {}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Something in the level that keeps setting the time scale, as slow motion does.
class TimeMeddler : public Component {
  SHARDSHOT_COMPONENT(TimeMeddler)
 public:
  void Update() override { Time::Get().timeScale = 1; }
};

TEST(AdsInterstitial, FreezesGameTimeWhileOnScreenWhateverElseSetsTheTimeScale) {
  AdsRun run;
  run.Step(3);
  run.engine.CreateObject("Slow motion").AddComponent<TimeMeddler>();
  bool closed = false;
  float scaleAtClose = -1;
  run.ads->ShowInterstitial([&] {
    closed = true;
    scaleAtClose = Time::Get().timeScale;
  });
  ASSERT_TRUE(run.StepUntil([&] { return run.ads->IsPaused(); }, 5));
  float frozenAt = Time::Get().time;
  // Two of the three seconds pass here. Frames go on and real time with them, but game time must
  // not move at all.
  run.StepSeconds(2);
  EXPECT_FLOAT_EQ(Time::Get().time, frozenAt);
  EXPECT_FALSE(closed);
  ASSERT_TRUE(run.StepUntil([&] { return closed; }, 120));
  EXPECT_FALSE(run.ads->IsPaused());
  EXPECT_EQ(Time::Get().timeScale, 1.0f);
  run.Step(10);
  // Ten frames after the close game time has moved by ten frames. One frame of slack covers the
  // order in which the close and the clock fall within a frame.
  EXPECT_NEAR(Time::Get().time - frozenAt, 10 * kFrame, kFrame);
}

// The advertisement lies over the game: presses on it never reach the game's touch zone; its
// close button ends it early, and the game hears presses again.
TEST(AdsInterstitial, BlocksThePointerUntilItsCloseButtonIsPressed) {
  AdsRun run;
  SceneObject& hud = run.engine.CreateObject("Hud");
  hud.AddComponent<RectTransform>();
  hud.AddComponent<Canvas>();
  SceneObject& zone = run.engine.CreateObject("Touch zone", &hud.GetTransform());
  auto& zoneRect = zone.AddComponent<RectTransform>();
  // Anchors at the corners and no extra size stretch the zone over its whole parent, so a tap at
  // the middle of the 720 by 1280 screen would hit it if nothing lay above.
  zoneRect.SetAnchors({0, 0}, {1, 1});
  zoneRect.SetSizeDelta({0, 0});
  auto& relay = zone.AddComponent<PointerDownRelay>();
  relay.SetTouchZone(true);
  int gamePresses = 0;
  relay.onPointerDown.AddListener([&](Vec2) { ++gamePresses; });
  run.Step(3);

  bool closed = false;
  run.ads->ShowInterstitial([&] { closed = true; });
  run.Step();
  ASSERT_NE(run.local->Overlay(), nullptr);
  run.finger->Tap({360, 640});
  run.Step(3);
  EXPECT_EQ(gamePresses, 0);

  run.finger->Tap(run.OverlayPoint("Close"));
  run.Step(3);
  EXPECT_TRUE(closed) << "closed after " << run.Now() << " s, before its 3 s countdown";
  EXPECT_EQ(run.local->Overlay(), nullptr);
  // The same tap as before now counts once. This shows that the earlier zero came from the overlay
  // and not from a zone that hears nothing.
  run.finger->Tap({360, 640});
  run.Step(3);
  EXPECT_EQ(gamePresses, 1);
}

// ----------------------------------------------------------------------------------------------
// Settings

TEST(AdsSettings, TheShippedSettingsStartTheNetworkAndItsBanner) {
  AdsRun run(std::nullopt);
  run.StepSeconds(1);
  ASSERT_NE(run.ads->Network(), nullptr);
  EXPECT_TRUE(run.ads->Network()->IsInitialized());
  // The file's name appears in the messages about its faults, so its absence from the log means
  // the shipped settings were accepted.
  EXPECT_FALSE(run.log.Contains("settings/ads.json"));
  // The manager made this network itself from the file; the run's own `local` is null here.
  auto* local = dynamic_cast<LocalAdNetwork*>(run.ads->Network());
  ASSERT_NE(local, nullptr);
  ASSERT_NE(local->Banner(), nullptr);
  EXPECT_TRUE(local->Banner()->ActiveSelf());
}

struct BrokenCase {
  const char* name;
  std::string edit;  // a key of the good file and its new text; an empty text removes the key
  std::string value;
  std::string expected;
};

class AdsBrokenSettings : public ::testing::TestWithParam<BrokenCase> {};

// A faulty file gets a message with the file, the place and the fault; the game goes on
// without advertisements: offers fail, interstitials are skipped.
TEST_P(AdsBrokenSettings, AreNamedWithFileAndPlaceAndTurnAdvertisementsOff) {
  const BrokenCase& c = GetParam();
  // The case name and the process id keep cases and test processes that run at the same time out
  // of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("shardshot-ads-" + std::string(c.name) + "-" + std::to_string(getpid()));
  fs::create_directories(dir / "settings");
  std::ifstream in(DefaultContentDir() / "settings" / "ads.json");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The word "file" stands for the whole text and is not a key. It allows content that could not
  // be made by editing valid JSON.
  if (c.edit == "file") {
    text = c.value;
  } else {
    auto json = nlohmann::json::parse(text);
    nlohmann::json* target = &json;
    std::string key = c.edit;
    // Only the one nested object is supported. The prefix has 8 characters, so
    // "network.bannerHeight" becomes the key "bannerHeight" inside "network".
    if (key.rfind("network.", 0) == 0) {
      target = &json["network"];
      key = key.substr(8);
    }
    // The new value is itself JSON text: 9 becomes a number, while a string needs its own quotes,
    // as "\"soon\"" does.
    if (c.value.empty())
      target->erase(key);
    else
      (*target)[key] = nlohmann::json::parse(c.value);
    text = json.dump(2);
  }
  // The unnamed stream closes at the end of the statement, so the text is on disk before the run
  // reads it.
  std::ofstream(dir / "settings" / "ads.json") << text;
  // The other two settings files are copied as they are, which leaves ads.json as the only edited
  // one.
  for (const char* other : {"analytics.json", "remote_parameters.json"})
    fs::copy_file(DefaultContentDir() / "settings" / other, dir / "settings" / other);

  {
    // The run lives in its own block, so the engine has shut down before the folder is removed.
    AdsRun run(std::nullopt, dir);
    run.StepSeconds(1);
    std::string file = (dir / "settings" / "ads.json").string();
    EXPECT_TRUE(run.log.Contains(file + ": " + c.expected)) << "wanted: " << file << ": " << c.expected;
    EXPECT_EQ(run.ads->Network(), nullptr);
    EXPECT_FALSE(run.ads->IsRewardedAdReady());
    int calls = 0;
    run.ads->ShowInterstitial([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    int fails = 0;
    run.ads->rewardedFailEvent.AddListener([&] { ++fails; });
    run.ads->ShowRewardedAd();
    run.Step(2);
    EXPECT_EQ(fails, 1);
  }
  fs::remove_all(dir);
}

// The malformed text has 12 characters, so column 13 is the place just past its end, where a value
// is missing. A reversed range is reported at the upper end: raising the minimum to 9 names
// maxLoadSeconds. A key that is not known, such as one with a letter left out, is named as well.
// Some expected texts are only the start of the message.
INSTANTIATE_TEST_SUITE_P(
    Faults, AdsBrokenSettings,
    ::testing::Values(
        BrokenCase{"Malformed", "file", "{ \"sdkKey\": ", "line 1, column 13: malformed JSON"},
        BrokenCase{"NotAnObject", "file", "[1, 2]", "expected an object"},
        BrokenCase{"MissingKey", "rewardedUnit", "", "rewardedUnit: is missing"},
        BrokenCase{"MissingNetworkKey", "network.rewardedFillRate", "", "network.rewardedFillRate: is missing"},
        BrokenCase{"FillRateOverOne", "network.interstitialFillRate", "1.5", "network.interstitialFillRate: must be from 0 to 1"},
        BrokenCase{"NegativeSeconds", "network.rewardedSeconds", "-2", "network.rewardedSeconds: must be from 0 to 120, not -2"},
        BrokenCase{"HugeFillRate", "network.rewardedFillRate", "1e30", "network.rewardedFillRate: must be from 0 to 1, not 1e+30"},
        BrokenCase{"NoBanner", "network.bannerHeight", "0", "network.bannerHeight: must be more than 0"},
        BrokenCase{"LatencyRangeReversed", "network.minLoadSeconds", "9", "network.maxLoadSeconds: must not be less"},
        BrokenCase{"WrongType", "network.initSeconds", "\"soon\"", "network.initSeconds: "},
        BrokenCase{"UnknownKey", "network.rewardedFilRate", "0.5", "network.rewardedFilRate"},
        BrokenCase{"EmptySdkKey", "sdkKey", "\"\"", "sdkKey: is empty"},
        BrokenCase{"EmptyUnitId", "bannerUnit", "\"\"", "bannerUnit: is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
