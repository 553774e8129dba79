// The local ad network on its own: latency and fill drawn from the game's seeded generator,
// what it reports when asked to show nothing, and its overlay across a scene load.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/ui/RectTransform.h"
#include "game/services/LocalAdNetwork.h"

using namespace shardshot;

namespace {

// Runs the local ad network on an engine stepped by hand, so its answers arrive as callbacks while
// the test advances time. Settings gives both kinds of ad one fill rate and one latency range, and
// LoadMany turns them into a list of outcomes for the fill and latency tests. The two later tests
// wire rewarded callbacks themselves and look at what was reported after a Step. Store, engine and
// network are declared in that order, so the network goes first and the store last.
LocalAdNetwork::Settings Settings(float fill, float minLoad, float maxLoad) {
  LocalAdNetwork::Settings s;
  s.minLoadSeconds = minLoad;
  s.maxLoadSeconds = maxLoad;
  s.interstitialFillRate = s.rewardedFillRate = fill;
  s.interstitialSeconds = 2;
  s.rewardedSeconds = 2;
  s.rewardedCloseSeconds = 0.5f;
  s.bannerHeight = 150;
  return s;
}

// One finished request. Failures are recorded as well, so 300 entries are 300 reports and not 300
// fills.
struct Load {
  bool filled;
  double seconds;  // from the request to the report
};

// Loads interstitials one after another, `count` of them, with the generator seeded `seed`.
std::vector<Load> LoadMany(uint64_t seed, const LocalAdNetwork::Settings& settings, int count) {
  PrefsStore prefs(":memory:");
  Engine engine;
  engine.SetPrefs(&prefs);
  // Seeding comes before the network exists, so runs with equal seeds draw the same sequence from
  // the start.
  engine.GetRandom().Seed(seed);
  LocalAdNetwork network(settings);
  network.SetSdkKey("key");
  network.Initialize({});
  engine.Step();
  std::vector<Load> loads;
  double requested = 0;
  // Stamps the time before asking, so report minus stamp is the latency. After a fill it is called
  // from hidden, after a failure from the loop below.
  auto next = [&] {
    requested = Time::Get().Realtime();
    network.LoadInterstitial("unit");
  };
  InterstitialCallbacks callbacks;
  callbacks.loaded = [&] {
    loads.push_back({true, Time::Get().Realtime() - requested});
    // Use it up so the next request loads afresh.
    network.ShowInterstitial("unit");
    network.CloseOverlay();
  };
  // A failure only records itself; the loop asks again once Step has returned.
  callbacks.loadFailed = [&](int) { loads.push_back({false, Time::Get().Realtime() - requested}); };
  callbacks.hidden = [&] { next(); };
  network.SetInterstitialCallbacks(callbacks);
  next();
  // The frame limit ends a run whose reports stop coming, and the caller then gets a shorter list.
  for (int i = 0; i < 100000 && static_cast<int>(loads.size()) < count; ++i) {
    size_t before = loads.size();
    engine.Step();
    // Comparing with the size before the step retries once per failure. Without it, a failure at
    // the back of the list would be retried on every frame until the next report.
    if (loads.size() > before && !loads.back().filled) next();
  }
  return loads;
}

TEST(LocalAdNetwork, FillsAtItsRateAfterALatencyInItsRangeTheSameWayForTheSameSeed) {
  const auto settings = Settings(0.7f, 0.2f, 1.0f);
  std::vector<Load> first = LoadMany(7, settings, 300);
  std::vector<Load> again = LoadMany(7, settings, 300);
  std::vector<Load> other = LoadMany(8, settings, 300);
  ASSERT_EQ(first.size(), 300u);

  int filled = 0;
  bool sameAgain = again.size() == first.size(), sameOther = other.size() == first.size();
  for (size_t i = 0; i < first.size(); ++i) {
    filled += first[i].filled;
    EXPECT_GE(first[i].seconds, 0.2 - 1e-3);
    // Reports come out of a Step, so the upper bound allows two frames beyond the longest latency.
    EXPECT_LE(first[i].seconds, 1.0 + 2 * Time::kHeadlessFrame);
    // The sizes were compared first, so a shorter list is never indexed past its end.
    sameAgain = sameAgain && again[i].filled == first[i].filled && again[i].seconds == first[i].seconds;
    sameOther = sameOther && other[i].filled == first[i].filled && other[i].seconds == first[i].seconds;
  }
  // At 0.7 over 300 loads the standard deviation is about 0.026, so 0.08 is roughly three of them.
  EXPECT_NEAR(filled / 300.0, 0.7, 0.08);
  EXPECT_TRUE(sameAgain);
  EXPECT_FALSE(sameOther);
}

struct FillCase {
  const char* name;
  float rate;
  int expectedFilled;
};

class LocalAdNetworkFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(LocalAdNetworkFill, RatesOfZeroAndOneNeverAndAlwaysFill) {
  std::vector<Load> loads = LoadMany(3, Settings(GetParam().rate, 0, 0), 50);
  int filled = 0;
  for (auto& l : loads) filled += l.filled;
  EXPECT_EQ(filled, GetParam().expectedFilled);
}

INSTANTIATE_TEST_SUITE_P(Edges, LocalAdNetworkFill,
                         ::testing::Values(FillCase{"Never", 0, 0}, FillCase{"Always", 1, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

// Asked to show with nothing loaded, or before it started, the network says so through the
// callbacks, never inside the call.
TEST(LocalAdNetwork, ReportsFailuresThroughItsCallbacksBetweenFrames) {
  PrefsStore prefs(":memory:");
  Engine engine;
  engine.SetPrefs(&prefs);
  // Fill rate 1 and no latency leave neither chance nor waiting as a cause: the failures come from
  // a network that was never initialized.
  LocalAdNetwork network(Settings(1, 0, 0));
  std::vector<std::string> seen;
  RewardedCallbacks callbacks;
  callbacks.loadFailed = [&](int) { seen.push_back("load failed"); };
  callbacks.displayFailed = [&](int) { seen.push_back("display failed"); };
  network.SetRewardedCallbacks(callbacks);
  network.LoadRewarded("unit");
  network.ShowRewarded("unit");
  EXPECT_TRUE(seen.empty());
  engine.Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"load failed", "display failed"}));
  EXPECT_FALSE(network.IsInitialized()) << "no SDK key was set";
}

// An advertisement on screen stays there, and closes, across a scene load.
TEST(LocalAdNetwork, AnAdvertisementOutlivesASceneLoad) {
  PrefsStore prefs(":memory:");
  Engine engine;
  engine.SetPrefs(&prefs);
  engine.SetSceneLoader([](Engine&, const std::string&) {});
  engine.SetBuildScenes({"Preload", "Level"});
  LocalAdNetwork network(Settings(1, 0, 0));
  int hidden = 0;
  RewardedCallbacks callbacks;
  callbacks.hidden = [&] { ++hidden; };
  network.SetRewardedCallbacks(callbacks);
  network.SetSdkKey("key");
  network.Initialize({});
  engine.Step();
  network.LoadRewarded("unit");
  engine.Step();
  ASSERT_TRUE(network.IsRewardedReady("unit"));
  network.ShowRewarded("unit");
  engine.LoadSceneNow("Level");
  engine.Step();
  ASSERT_NE(network.Overlay(), nullptr);
  // 200 headless frames are about 3.3 seconds, longer than the 2 seconds of the advertisement and
  // its 0.5 second close setting together.
  engine.RunFrames(200);
  EXPECT_EQ(network.Overlay(), nullptr);
  EXPECT_EQ(hidden, 1);
}

}  // namespace
