// The run report's arithmetic and the bot's settings: percentiles of frame costs kept in fixed
// buckets, play frames told from scene loads over the run and per level, and settings files laid
// over the shipped ones with faults that name their file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/AutoplayBot.h"
#include "app/RunReport.h"
#include "engine/core/ContentLocation.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"

namespace fs = std::filesystem;
using namespace shardshot;

TEST(FrameCostHistogram, PercentilesAreTheUpperEdgeOfTheirBucketAndNeverAboveTheMaximum) {
  FrameCostHistogram h;
  EXPECT_EQ(h.Percentile(0.99), 0) << "no frames yet";
  // 98 cheap frames, one of 3 ms and one of 250 ms (beyond the last bucket).
  for (int i = 0; i < 98; ++i) h.Add(0.5);
  h.Add(3.0);
  h.Add(250.0);
  struct Case {
    double fraction, expected;
  } cases[] = {{0.5, 0.51}, {0.98, 0.51}, {0.99, 3.01}, {1.0, 250.0}};
  for (const Case& c : cases) EXPECT_NEAR(h.Percentile(c.fraction), c.expected, 1e-9) << c.fraction;
  EXPECT_EQ(h.Max(), 250.0);
  EXPECT_EQ(h.Count(), 100u);

  FrameCostHistogram single;
  single.Add(0.004);
  EXPECT_NEAR(single.Percentile(0.5), 0.004, 1e-12) << "clamped to the largest frame seen";
}

// The error lines a load wrote.
std::vector<std::string> ErrorsOf(const LogCapture& log) {
  std::vector<std::string> errors;
  for (const LogLine& line : log.Lines())
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  return errors;
}

class BotSettings : public testing::Test {
 protected:
  fs::path Write(const std::string& name, const std::string& text) {
    fs::path file = dir / name;
    std::ofstream(file) << text;
    return file;
  }
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  // One folder per test: CTest runs them side by side.
  fs::path dir = fs::path(SHARDSHOT_BINARY_DIR) / "bot-settings-test" /
                 testing::UnitTest::GetInstance()->current_test_info()->name();
  Resources resources{DefaultContentDir()};
};

TEST_F(BotSettings, AFileLaysItsKeysOverTheShippedSettings) {
  auto shipped = LoadAutoplaySettings(resources, "");
  ASSERT_TRUE(shipped);
  auto patched = LoadAutoplaySettings(resources, Write("miss.json", R"({"aimOffset": [0, -700], "continuesPerLevel": 1})").string());
  ASSERT_TRUE(patched);
  EXPECT_EQ(patched->aimOffset, Vec2(0, -700));
  EXPECT_EQ(patched->continuesPerLevel, 1);
  EXPECT_EQ(patched->reach, shipped->reach) << "keys the file leaves out keep the shipped value";
  EXPECT_EQ(patched->reticle, shipped->reticle);
  EXPECT_EQ(shipped->gun, -1) << "the player's own gun unless a run says otherwise";
  for (int gun : {0, 7}) {
    auto lending = LoadAutoplaySettings(resources, Write("gun.json", "{\"gun\": " + std::to_string(gun) + "}").string());
    ASSERT_TRUE(lending) << gun;
    EXPECT_EQ(lending->gun, gun);
  }
}

TEST_F(BotSettings, FaultsNameTheFileAndThePlace) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"[1, 2]", "is not a JSON object"},
      {"{\"reach\": ", "line 1, column 11: malformed JSON"},
      {R"({"reach": "far"})", "reach"},
      {R"({"aimOfset": [0, 1]})", "aimOfset"},
      {R"({"gun": -2})", "gun"},
      // The game has eight guns: 0 to 7.
      {R"({"gun": 8})", "gun: is 8, but"},
  };
  for (const Case& c : cases) {
    fs::path file = Write("bad.json", c.text);
    LogCapture log;
    Log::SetQuiet(true);
    EXPECT_FALSE(LoadAutoplaySettings(resources, file.string())) << c.text;
    Log::SetQuiet(false);
    auto errors = ErrorsOf(log);
    ASSERT_EQ(errors.size(), 1u) << c.text;
    EXPECT_NE(errors[0].find("bad.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
  }
  LogCapture log;
  Log::SetQuiet(true);
  EXPECT_FALSE(LoadAutoplaySettings(resources, (dir / "missing.json").string()));
  Log::SetQuiet(false);
  auto errors = ErrorsOf(log);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("missing.json: cannot be read"), std::string::npos) << errors[0];
}

TEST(RunReport, SaysWhenTheRunsProgressCouldNotBeSaved) {
  const fs::path dir = fs::path(SHARDSHOT_BINARY_DIR) / "run-report-test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct Case {
    const char* name;
    fs::path store;
    bool saved;
  } cases[] = {
      {"store that saves", dir / "prefs.db", true},
      {"store in a folder that is not there", dir / "not mounted" / "prefs.db", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture quiet;
    PrefsStore prefs(c.store);
    prefs.SetInt("Level", 3);
    prefs.Flush();
    const nlohmann::json report = RunReport().ToJson(prefs, nullptr, 10, 0.5);
    EXPECT_EQ(report["progressSaved"], c.saved);
    const std::string summary = RunReport::Summary(report);
    EXPECT_EQ(summary.find("progress not saved") != std::string::npos, !c.saved) << summary;
  }
  fs::remove_all(dir);
}

// Frames of known cost through two levels: start-up frames, the first level's load, a reload in
// the middle of it (a replay), the second level's load at the boundary. Play frames give the
// percentiles, whole-run and per level; load frames are counted apart. Costs end in .003 and
// .002 so that each frame, and their sum, sits well inside its 0.01 ms bucket.
TEST(RunReport, LoadFramesAreCountedApartFromPlayWholeRunAndPerLevel) {
  struct Frames {
    int count;
    double simulationMs, renderMs;
    bool load;
    int level;
  } frames[] = {
      {2, 0.303, 1.002, false, -1},    // the start-up scene
      {1, 40.003, 5.002, true, 0},     // the first level loads
      {150, 1.003, 4.002, false, 0},
      {2, 3.003, 6.002, false, 0},
      {1, 30.003, 2.002, true, 0},     // lost and replayed: the level scene loads again
      {1, 9.003, 12.002, false, 0},
      {1, 50.003, 6.002, true, 1},     // the second level loads
      {99, 0.503, 2.002, false, 1},
      {1, 7.003, 3.002, false, 1},
  };
  constexpr double kFirstEndMs = 100, kIntervalMs = 16.505;
  RunReport report;
  report.SetWindowed(60);
  int frame = 0;
  for (const Frames& f : frames)
    for (int i = 0; i < f.count; ++i, ++frame)
      report.RecordFrame({f.simulationMs, f.renderMs, f.load}, f.level, kFirstEndMs + kIntervalMs * frame, f.level >= 0);
  std::vector<LevelRecords::Entry> levels(2);
  levels[0].location = "locations/Location01";
  levels[1].location = "locations/Location02";
  const nlohmann::json perf = report.PerformanceJson(levels, 5.0);

  struct Figures {
    const char* where;
    nlohmann::json costs;
    double p50, p99, max;
  } figures[] = {
      {"run simulation", perf["simulationMs"], 1.01, 3.01, 9.003},
      {"run render", perf["renderMs"], 4.01, 6.01, 12.002},
      {"run frame", perf["frameMs"], 5.01, 9.01, 21.005},
      {"level 1 simulation", perf["levels"][0]["simulationMs"], 1.01, 3.01, 9.003},
      {"level 1 render", perf["levels"][0]["renderMs"], 4.01, 6.01, 12.002},
      {"level 2 simulation", perf["levels"][1]["simulationMs"], 0.51, 0.51, 7.003},
      {"level 2 render", perf["levels"][1]["renderMs"], 2.01, 2.01, 3.002},
  };
  for (const Figures& f : figures) {
    SCOPED_TRACE(f.where);
    EXPECT_NEAR(f.costs["p50"].get<double>(), f.p50, 1e-9);
    EXPECT_NEAR(f.costs["p99"].get<double>(), f.p99, 1e-9);
    EXPECT_NEAR(f.costs["max"].get<double>(), f.max, 1e-9);
  }
  const nlohmann::json& loads = perf["loads"];
  EXPECT_EQ(loads["count"], 3);
  EXPECT_NEAR(loads["simulationMs"]["max"].get<double>(), 50.003, 1e-9);
  EXPECT_NEAR(loads["simulationMs"]["total"].get<double>(), 120.009, 1e-9);
  EXPECT_NEAR(loads["renderMs"]["max"].get<double>(), 6.002, 1e-9);
  EXPECT_NEAR(loads["renderMs"]["total"].get<double>(), 13.006, 1e-9);
  ASSERT_EQ(perf["levels"].size(), 2u);
  EXPECT_EQ(perf["levels"][0]["location"], "locations/Location01");
  EXPECT_EQ(perf["levels"][0]["loadFrames"], 2) << "the replay's load is the level's";
  EXPECT_NEAR(perf["levels"][0]["loadMs"].get<double>(), 77.01, 1e-9);
  EXPECT_EQ(perf["levels"][1]["loadFrames"], 1);
  EXPECT_NEAR(perf["levels"][1]["loadMs"].get<double>(), 56.005, 1e-9);
  // Start-up: the first frame's end, and the end of the first one showing the level scene.
  EXPECT_NEAR(perf["firstFrameMs"].get<double>(), 100.0, 1e-9);
  EXPECT_NEAR(perf["firstLevelFrameMs"].get<double>(), 133.0, 1e-9);
  // Every play frame but the very first comes 16.505 ms after the one before.
  EXPECT_EQ(perf["fps"]["targetFrameRate"], 60);
  EXPECT_NEAR(perf["fps"]["perWallSecond"].get<double>(), 60.6, 1e-9);
  EXPECT_NEAR(perf["fps"]["medianIntervalMs"].get<double>(), 16.505, 1e-9) << "the bucket's edge, held to the longest";
  EXPECT_NEAR(perf["fps"]["medianInterval"].get<double>(), 60.6, 1e-9);

  // Headless, before any frame: no frame rate to give, no start-up time yet, and a level
  // entry with no frame of its own has empty figures.
  const nlohmann::json empty = RunReport().PerformanceJson(levels, 0);
  EXPECT_FALSE(empty.contains("fps"));
  EXPECT_TRUE(empty["firstFrameMs"].is_null());
  EXPECT_TRUE(empty["firstLevelFrameMs"].is_null());
  EXPECT_EQ(empty["levels"][1]["loadFrames"], 0);
  EXPECT_EQ(empty["levels"][1]["simulationMs"]["max"], 0);
}
