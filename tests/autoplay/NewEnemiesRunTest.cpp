// The bot against the can critters, the powder keg, the six-armed brute, the spectre, the lava
// giant and the winged flyer: a copy of the game's content whose first two levels field them
// (the keg beside the first level's hostage), played headless on seeds 1 and 2 at once. Every
// one is killed, no level is lost, and the report shows the keg's blast, the spectre's fades
// waited out, and every lava and fire ball shot down.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/autoplay/GameProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using shardshot::rig::GameProcess;

// Puts the types named into a location's enemy groups, in the places of the enemies there, one
// group after another; a group given more types than it holds gets the extra ones beside its
// first enemy. Each fight point's kill count follows its groups.
void Field(const fs::path& file, const std::vector<std::vector<std::string>>& groups) {
  json location = json::parse(std::ifstream(file));
  json& level = location["components"][0];
  json& points = level["enemyPoints"];
  ASSERT_GE(points.size(), groups.size()) << file;
  std::vector<int> before;
  for (const json& point : points) before.push_back(static_cast<int>(point["enemyList"].size()));
  for (size_t g = 0; g < groups.size(); ++g) {
    json& list = points[g]["enemyList"];
    const json first = list[0];
    json placed = json::array();
    for (size_t i = 0; i < groups[g].size(); ++i) {
      json enemy = i < list.size() ? list[i] : first;
      if (i >= list.size()) enemy["position"][0] = first["position"][0].get<float>() + 1.3f * static_cast<float>(i);
      enemy["enemyType"] = groups[g][i];
      placed.push_back(enemy);
    }
    list = placed;
  }
  // Each fight takes the next groups whose enemies made up its kills before.
  size_t group = 0;
  for (json& point : level["pathPoints"]) {
    int left = point["enemyCount"], kills = 0;
    for (; left > 0 && group < points.size(); ++group) {
      left -= before[group];
      kills += static_cast<int>(points[group]["enemyList"].size());
    }
    point["enemyCount"] = kills;
  }
  std::ofstream(file) << location.dump(1);
}

TEST(AutoplayRun, TheNewEnemyTypesAreAllKilledWithoutLosingALevel) {
  std::unique_ptr<GameProcess> runs[2];
  for (int seed : {1, 2}) {
    const std::string name = "new-enemies-" + std::to_string(seed);
    const fs::path content = GameProcess::DirOf(name) / "content";
    runs[seed - 1] = std::make_unique<GameProcess>(
        name, std::vector<std::string>{"--autoplay", "--levels", "2", "--seed", std::to_string(seed), "--frames",
                                       "40000", "--content", content.string()});
    fs::copy(fs::path(SHARDSHOT_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    Field(content / "locations" / "Location01.json",
          {{"Can", "Can"}, {"SuperBarrel", "Manyhandsman"}, {"GhostBoss"}, {"Can"}});
    Field(content / "locations" / "Location02.json",
          {{"Blue", "Light"}, {"GoldGnaar"}, {"LavaBoss", "Can"}, {"Can"}, {"FlyBoss", "Can", "Can"}});
  }
  for (auto& run : runs) run->Start();
  for (auto& run : runs) ASSERT_EQ(run->Wait(), 0) << run->Stderr();

  for (auto& run : runs) {
    SCOPED_TRACE(run->Dir().string());
    const json report = run->Report();
    EXPECT_EQ(report["levelsWon"], 2);
    EXPECT_EQ(report["levelsLost"], 0);
    const json& specials = report["specials"];
    EXPECT_GE(specials["kegBlasts"].get<int>(), 1) << "the keg went off when it died";
    EXPECT_GT(specials["ghostFades"].get<int>(), 0);
    EXPECT_GT(report["bot"]["faintWaits"].get<int>(), 0) << "the bot held its fire while the spectre was faint";
    EXPECT_GT(report["bot"]["kegHolds"].get<int>(), 0) << "the keg stood by the hostage for a while";
    EXPECT_GT(specials["fireBallsThrown"].get<int>(), 0) << "the lava giant and the flyer threw";
    // Every ball was shot down, but one still in the air when the bot's bomb broke its thrower
    // (the bot bombs a ball-throwing boss that closes in); none reached the player (no loss).
    EXPECT_GE(specials["fireBallsShot"].get<int>() + report["bot"]["bossBombs"].get<int>(),
              specials["fireBallsThrown"].get<int>());
    EXPECT_EQ(report["hostageScreens"], 0);
    for (const char* type : {"Can", "SuperBarrel", "Manyhandsman", "GhostBoss", "LavaBoss", "FlyBoss"})
      EXPECT_EQ(run->Log().find("enemies/" + std::string(type) + ".json"), std::string::npos)
          << type << " is named by no warning or error";
  }
}

}  // namespace
