// The bonus finales played by the bot in the executable, as a user runs it: over ten ordinary
// levels of seed 1 a kick finale follows the fifth and a sword finale the tenth, each ending in a
// target whose multiplier is in that level's reward; the report counts the finales and agrees
// with the saved progress, and the same seed plays the same run. With the remote parameter
// "end_game" set to "no" the ten levels end without a finale, at the finish arch as always.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/PrefsStore.h"
#include "tests/autoplay/GameProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;
using shardshot::rig::GameProcess;

namespace {

// Ten ordinary levels of seed 1 and the bonus levels the bot opens from the win screens' offers
// between them: --levels counts every won level. Seed 1 plays bonus levels before the 3rd, 6th,
// 8th and 10th ordinary level and after the 10th, so 15 wins hold the ten ordinary levels (14
// end right after the tenth); the one to spare keeps the ten when a build's physics play a level
// differently and the bot opens one bonus level fewer or more. The third finale would follow the
// 15th ordinary level, out of reach.
constexpr int kOrdinaryLevels = 10;
constexpr int kWins = 15;
const std::vector<std::string> kTenLevels = {"--autoplay", "--levels", std::to_string(kWins), "--seed", "1",
                                             "--frames",   "220000"};

// The level rewards of a report, split into the ordinary and the bonus ones.
struct Rewards {
  std::vector<json> ordinary, bonus;
};
Rewards RewardsOf(const json& report) {
  Rewards r;
  for (const json& reward : report["finales"]["levelRewards"]) (reward["bonus"] ? r.bonus : r.ordinary).push_back(reward);
  return r;
}

}  // namespace

TEST(FinalesRun, TenLevelsPlayAKickAndASwordFinaleEachEndingInATargetThatMultipliesTheReward) {
  GameProcess first("finales-1", kTenLevels);
  GameProcess second("finales-2", kTenLevels);
  first.Start();
  second.Start();
  ASSERT_EQ(first.Wait(), 0) << first.Stderr();
  ASSERT_EQ(second.Wait(), 0) << second.Stderr();

  json report = first.Report();
  const int ordinary = report["storedFakeLevel"].get<int>();
  EXPECT_GE(ordinary, kOrdinaryLevels) << "ten ordinary levels at least";
  EXPECT_EQ(ordinary + report["offers"]["bonusLevelsPlayed"].get<int>(), kWins) << "and bonus levels between them";
  EXPECT_EQ(first.Errors(), std::vector<std::string>{});

  const json& finales = report["finales"];
  EXPECT_EQ(finales["kickFinales"], 1);
  EXPECT_EQ(finales["swordFinales"], 1);
  ASSERT_EQ(finales["multipliers"].size(), 2u);
  EXPECT_EQ(finales["targetsHit"], 2) << "each finale ended in a target";
  for (const json& m : finales["multipliers"]) EXPECT_GT(m.get<int>(), 1) << "a target pays more than a miss";

  // The schedule as stored: a finale after every fifth ordinary level, kick then sword, none in a
  // bonus level; each finale's multiplier is the one its level reward was paid with.
  shardshot::PrefsStore prefs(first.Store().string());
  EXPECT_EQ(prefs.GetInt("end_game", -1), 5) << "the shipped parameter, taken once";
  EXPECT_EQ(finales["storedEndGame"], 5);
  const Rewards rewards = RewardsOf(report);
  ASSERT_EQ(rewards.ordinary.size(), static_cast<size_t>(ordinary));
  size_t finaleIndex = 0;
  for (const json& reward : rewards.ordinary) {
    SCOPED_TRACE(reward.dump());
    const int shown = reward["shownLevel"].get<int>();
    const char* expected = shown == 5 ? "kick" : shown == 10 ? "sword" : "";
    EXPECT_EQ(reward["finale"], expected);
    if (*expected) {
      ASSERT_LT(finaleIndex, finales["multipliers"].size());
      EXPECT_EQ(reward["multiplier"], finales["multipliers"][finaleIndex++]);
    } else {
      EXPECT_EQ(reward["multiplier"], 1);
    }
    // The money the level paid: the earned reward times the multiplier, truncated.
    EXPECT_EQ(reward["paid"].get<int>(),
              static_cast<int>(reward["earned"].get<float>() * static_cast<float>(reward["multiplier"].get<int>())));
  }
  for (const json& reward : rewards.bonus) {
    EXPECT_EQ(reward["finale"], "") << reward.dump();
    EXPECT_EQ(reward["multiplier"], 1) << reward.dump();
  }

  // The bot played both finales through the pointer.
  const json& bot = finales["bot"];
  EXPECT_GT(finales["powerBarTaps"].get<int>(), 0);
  EXPECT_GE(bot["powerBarTaps"].get<int>(), finales["powerBarTaps"].get<int>()) << "every pump was a tap of the bot";
  EXPECT_GT(finales["swordPieces"].get<int>(), 0);
  EXPECT_GT(bot["swordTaps"].get<int>(), 0);
  EXPECT_GT(bot["steeringDrags"].get<int>(), 0);
  EXPECT_EQ(report["bot"]["steeringDrags"], bot["steeringDrags"]);
  EXPECT_EQ(bot["finishesSeen"], report["bot"]["starts"]) << "every level's path ends at the finish arch";
  EXPECT_EQ(prefs.GetInt("Money"), report["money"]);

  json again = second.Report();
  report.erase("performance");
  again.erase("performance");
  EXPECT_EQ(report, again) << "the same seed and input give the same run";
}

TEST(FinalesRun, WithTheRemoteParameterNoTenLevelsEndWithoutAFinale) {
  // Offers declined, so the ten levels won are the ten ordinary ones.
  const fs::path settings = GameProcess::DirOf("finales-off") / "bot.json";
  GameProcess run("finales-off", {"--autoplay", "--levels", std::to_string(kOrdinaryLevels), "--seed", "1", "--frames",
                                  "150000", "--bot-settings", settings.string()});
  std::ofstream(settings) << R"({"watchAds": false})";
  // The local analytics read the data folder's parameters before the shipped ones.
  std::ofstream(run.Dir() / "remote_parameters.json") << R"({"achievements": "yes", "end_game": "no"})";
  ASSERT_EQ(run.RunToEnd(), 0) << run.Stderr();

  json report = run.Report();
  EXPECT_EQ(report["storedFakeLevel"], kOrdinaryLevels);
  EXPECT_EQ(run.Errors(), std::vector<std::string>{});
  const json& finales = report["finales"];
  EXPECT_EQ(finales["storedEndGame"], 0) << "\"no\" is stored as 0";
  EXPECT_EQ(finales["kickFinales"], 0);
  EXPECT_EQ(finales["swordFinales"], 0);
  EXPECT_EQ(finales["multipliers"], json::array());
  EXPECT_EQ(finales["bot"]["powerBarTaps"], 0) << "no power bar came up";
  EXPECT_EQ(finales["bot"]["steeringDrags"], 0);
  EXPECT_EQ(finales["bot"]["finishesSeen"], report["bot"]["starts"]) << "the finish arch stands at the end of each path";
  const Rewards rewards = RewardsOf(report);
  EXPECT_EQ(rewards.ordinary.size(), static_cast<size_t>(kOrdinaryLevels));
  for (const json& reward : report["finales"]["levelRewards"]) {
    EXPECT_EQ(reward["finale"], "") << reward.dump();
    EXPECT_EQ(reward["multiplier"], 1) << reward.dump();
  }
}
