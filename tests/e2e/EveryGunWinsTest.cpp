// The executable played by its bot with each gun of the game lent for the whole run, the way the
// game lends one (the saved "RewardedGun" that the next spawn equips and clears): the bot wins
// every level with it, the report names the gun of each level, the shop's upgrades went to that
// gun, and a queue gun's held fire breaks pieces off the enemies. A player's own lent gun is used
// for the one level it was lent for. Each gun is a test of its own, so CTest runs them side by side.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/PrefsStore.h"
#include "tests/autoplay/GameProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;
using shardshot::rig::GameProcess;

namespace {

struct GunCase {
  int gun;
  const char* name;
  bool queue;  // fires while held; its hits release pieces
};

void PrintTo(const GunCase& c, std::ostream* os) { *os << c.gun << " " << c.name; }

constexpr int kLevels = 2;
const std::vector<GunCase> kSingleShotGuns = {
    {0, "Revolver", false}, {1, "Shotgun", false},  {4, "Sniper", false},
    {5, "Rocket", false},   {6, "Crossbow", false}, {7, "Blaster", false},
};
const std::vector<GunCase> kQueueGuns = {{2, "Rifle", true}, {3, "Minigun", true}};

// The gun list as shipped, so a gun added to it without a row here is noticed.
json ShippedGuns() {
  std::ifstream file(fs::path(SHARDSHOT_SOURCE_DIR) / "content" / "data" / "Shoot.json");
  return json::parse(file, nullptr, false).value("guns", json::array());
}

class EveryGun : public testing::TestWithParam<GunCase> {};

TEST_P(EveryGun, TheBotWinsWithTheGunLentForTheRun) {
  const GunCase& c = GetParam();
  const std::string name = "lent-gun-" + std::to_string(c.gun);
  const fs::path settings = GameProcess::DirOf(name) / "bot.json";
  GameProcess run(name, {"--autoplay", "--levels", std::to_string(kLevels), "--seed", "1", "--frames", "30000",
                         "--bot-settings", settings.string()});
  std::ofstream(settings) << json{{"gun", c.gun}}.dump();
  ASSERT_EQ(run.RunToEnd(), 0) << run.Stderr();

  json report = run.Report();
  EXPECT_EQ(report["levelsWon"], kLevels);
  EXPECT_EQ(report["levelsLost"], 0) << "every level won at the first attempt";
  EXPECT_EQ(report["hostageScreens"], 0);
  ASSERT_EQ(report["levels"].size(), static_cast<size_t>(kLevels));
  for (const json& level : report["levels"]) EXPECT_EQ(level["gun"], c.name) << "each level with the lent gun";
  EXPECT_EQ(report["bot"]["starts"], kLevels) << "one start per level, the shot at the start button";
  EXPECT_GT(report["hits"].get<int>() + report["props"]["propHits"].get<int>(), report["shots"].get<int>() / 2)
      << "the shots mostly reach the enemy or prop they were aimed at";
  if (c.queue) {
    EXPECT_GT(report.value("queueHits", 0), 0) << "held fire reached enemies";
    EXPECT_GT(report.value("piecesReleased", 0), 0) << "and broke pieces off them";
  }

  shardshot::PrefsStore prefs(run.Store().string());
  EXPECT_GT(prefs.GetInt(std::string(c.name) + "_Damage"), 0) << "the shop sold the upgrades of the gun in hand";
  EXPECT_EQ(prefs.GetInt("Gun"), 0) << "lending leaves the saved gun alone";
  EXPECT_EQ(run.Problems(), std::vector<std::string>{});
}

std::string GunName(const testing::TestParamInfo<GunCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(SingleShot, EveryGun, testing::ValuesIn(kSingleShotGuns), GunName);
INSTANTIATE_TEST_SUITE_P(Queue, EveryGun, testing::ValuesIn(kQueueGuns), GunName);

TEST(EveryGunTable, CoversTheShippedGunsByName) {
  json guns = ShippedGuns();
  std::vector<GunCase> table = kSingleShotGuns;
  table.insert(table.end(), kQueueGuns.begin(), kQueueGuns.end());
  ASSERT_EQ(guns.size(), table.size()) << "a row per gun";
  for (const GunCase& c : table) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(static_cast<size_t>(c.gun), guns.size());
    EXPECT_EQ(guns[c.gun]["gunName"], c.name);
    EXPECT_EQ(guns[c.gun].value("queueShoot", false), c.queue);
  }
}

// A player's own lent gun, with nobody choosing for the bot: the first level is played with it,
// the spawn clears the choice and the next level is back to the saved gun.
TEST(LentGun, ThePlayersOwnChoiceIsUsedForOneLevel) {
  // The bot declines the win screens' offers, which would lend it a gun or a bonus level.
  GameProcess run("players-lent-gun", {"--autoplay", "--levels", "2", "--seed", "1", "--frames", "30000", "--bot-settings",
                              (GameProcess::DirOf("players-lent-gun") / "no-ads.json").string()});
  std::ofstream(run.Dir() / "no-ads.json") << R"({"watchAds": false})";
  {
    shardshot::PrefsStore prefs(run.Store().string());
    prefs.SetInt("RewardedGun", 6);
  }
  ASSERT_EQ(run.RunToEnd(), 0) << run.Stderr();
  json report = run.Report();
  EXPECT_EQ(report["levelsWon"], 2);
  ASSERT_EQ(report["levels"].size(), 2u);
  EXPECT_EQ(report["levels"][0]["gun"], "Crossbow");
  EXPECT_EQ(report["levels"][1]["gun"], "Revolver");
  shardshot::PrefsStore prefs(run.Store().string());
  EXPECT_EQ(prefs.GetInt("RewardedGun"), 0) << "the lent gun was given back";
}

}  // namespace
