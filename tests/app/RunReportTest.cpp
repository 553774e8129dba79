// The run report's arithmetic and the bot's settings: percentiles of frame costs kept in fixed
// buckets, and settings files laid over the shipped ones with faults that name their file.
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
