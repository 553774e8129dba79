// The curve tool (scripts/level-curve) over two levels as a designer runs it: one row per level
// with the list's name and land, the figures the runs' own reports give, the land's medians in
// its table and its JSON, and a range beyond the list refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/autoplay/GameProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct ToolRun {
  int status;
  std::string output;
};

// The tool with `args`, its standard output and error together.
ToolRun RunTool(const std::string& args) {
  const std::string command = "python3 '" SHARDSHOT_SOURCE_DIR "/scripts/level-curve' --exe '" SHARDSHOT_EXE "' " + args + " 2>&1";
  ToolRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return json::parse(in, nullptr, false);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

TEST(AutoplayRun, TheCurveToolTablesTwoLevelsFromTheirOwnRuns) {
  const fs::path dir = fs::path(SHARDSHOT_BINARY_DIR) / "autoplay-runs" / "level-curve";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const ToolRun run = RunTool("--levels 2-3 --seeds 1,2 --jobs 4 --work '" + (dir / "runs").string() + "' --json '" +
                              (dir / "curve.json").string() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const json curve = ReadJson(dir / "curve.json");
  ASSERT_FALSE(curve.is_discarded()) << "the tool writes JSON";
  EXPECT_EQ(curve["seeds"], json::array({1, 2}));
  const auto list = shardshot::rig::LevelList();
  ASSERT_GE(list.size(), 3u);
  ASSERT_EQ(curve["levels"].size(), 2u) << run.output;
  std::vector<double> lengths, enemies;
  for (const json& row : curve["levels"]) {
    const int level = row["level"];
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_EQ(row["name"], list[static_cast<size_t>(level - 1)].name);
    EXPECT_EQ(row["location"], list[static_cast<size_t>(level - 1)].location);
    EXPECT_EQ(row["land"], "Meadow");
    EXPECT_EQ(row["seedsWon"], 2) << "the bot wins both";
    EXPECT_EQ(row["faults"], json::array());
    // The row's figures are those of the two runs' reports: each played that level alone.
    std::vector<double> seconds, play, killed;
    int wins = 0, losses = 0;
    for (int seed : {1, 2}) {
      std::ostringstream name;
      name << "level" << (level < 10 ? "0" : "") << level << "-seed" << seed;
      const json report = ReadJson(dir / "runs" / name.str() / "report.json");
      ASSERT_FALSE(report.is_discarded()) << name.str();
      ASSERT_GE(report["levels"].size(), 1u);
      const json& entry = report["levels"][0];
      EXPECT_EQ(entry["levelNumber"], level);
      EXPECT_EQ(entry["location"], list[static_cast<size_t>(level - 1)].location);
      wins += entry["won"].get<bool>();
      losses += entry["losses"].get<int>();
      seconds.push_back(entry["seconds"]);
      play.push_back(entry["playSeconds"]);
      killed.push_back(entry["enemies"]);
    }
    EXPECT_NEAR(row["seconds"].get<double>(), Median(seconds), 0.051);
    EXPECT_NEAR(row["playSeconds"].get<double>(), Median(play), 0.051);
    EXPECT_NEAR(row["enemies"].get<double>(), Median(killed), 0.051);
    EXPECT_GT(row["enemies"].get<double>(), 0);
    EXPECT_NEAR(row["winRate"].get<double>(), static_cast<double>(wins) / (wins + losses), 0.006);
    lengths.push_back(row["seconds"]);
    enemies.push_back(row["enemies"]);
    // The printed table has the level's row.
    EXPECT_NE(run.output.find(std::to_string(level) + "  " + row["name"].get<std::string>()), std::string::npos)
        << run.output;
  }
  ASSERT_EQ(curve["lands"].size(), 1u);
  const json& meadow = curve["lands"][0];
  EXPECT_EQ(meadow["land"], "Meadow");
  EXPECT_EQ(meadow["levels"], 2);
  EXPECT_NEAR(meadow["seconds"].get<double>(), Median(lengths), 0.051);
  EXPECT_NEAR(meadow["enemies"].get<double>(), Median(enemies), 0.051);
  EXPECT_NE(run.output.find("Meadow       2"), std::string::npos) << "the land's medians: " << run.output;

  // A range beyond the list is refused before anything is played.
  const ToolRun beyond = RunTool("--levels " + std::to_string(list.size()) + "-" + std::to_string(list.size() + 1));
  EXPECT_EQ(beyond.status, 2);
  EXPECT_NE(beyond.output.find("outside the list's levels 1 to " + std::to_string(list.size())), std::string::npos)
      << beyond.output;
}

}  // namespace
