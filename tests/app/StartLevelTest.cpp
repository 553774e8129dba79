// `--level K`: the saved counters a fresh store gets so the first load plays level K, and the
// levels and stores it refuses, each with a reason and the store left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "app/StartLevel.h"
#include "engine/core/ContentLocation.h"
#include "engine/core/Engine.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"

namespace fs = std::filesystem;
using namespace shardshot;

namespace {

// The ordinary levels content/scenes/Level.json lists, read from the file itself.
int LevelsInTheList() {
  std::ifstream file(fs::path(SHARDSHOT_SOURCE_DIR) / "content" / "scenes" / "Level.json");
  const nlohmann::json scene = nlohmann::json::parse(file, nullptr, false);
  // Only the scene's direct children are searched, and the first LevelManager found supplies the
  // count. A child without "components" counts as an empty array, so it is passed over.
  for (const auto& child : scene.value("children", nlohmann::json::array()))
    for (const auto& component : child.value("components", nlohmann::json::array()))
      if (component.value("type", "") == "LevelManager") return static_cast<int>(component["levelSettings"].size());
  // This failure does not end the test: the caller goes on with a count of 0.
  ADD_FAILURE() << "Level.json has no LevelManager";
  return 0;
}

// Gives each test an empty directory of its own for its stores.
class StartLevel : public testing::Test {
 protected:
  void SetUp() override {
    RegisterGameTypes();  // the level scene's components
    // A run that was cut short never reached TearDown. A store it left behind could already hold
    // progress, and a case that expects a fresh one would be refused.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The test's name is part of the path, so tests run at the same time in separate processes don't
  // delete each other's stores.
  fs::path dir = fs::path(SHARDSHOT_BINARY_DIR) / "start-level-test" /
                 testing::UnitTest::GetInstance()->current_test_info()->name();
  // Declared before the resources, so it is built first and destroyed last.
  Engine engine;  // templates may run builders while they load
  Resources resources{DefaultContentDir()};
};

TEST_F(StartLevel, TheListIsReadFromTheLevelScene) {
  std::string error;
  const std::optional<int> count = OrdinaryLevelCount(resources, error);
  // Must be fatal, since the next line dereferences the count.
  ASSERT_TRUE(count) << error;
  EXPECT_EQ(*count, LevelsInTheList());
}

TEST_F(StartLevel, AFreshStoreIsSetToPlayTheLevelAskedFor) {
  const int levels = LevelsInTheList();
  // The first, second and last levels, then one with a bonus level due. For level 3 both counters
  // must end at 2 and "RewardedLevel" must go from 1 back to 0.
  struct Case {
    int level;
    int rewardedBefore;  // a bonus level left due holds no progress, but must not play first
  } cases[] = {{1, 0}, {2, 0}, {levels, 0}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    const fs::path store = dir / ("fresh-" + std::to_string(c.level) + ".db");
    PrefsStore prefs(store.string());
    if (c.rewardedBefore) prefs.SetInt("RewardedLevel", c.rewardedBefore);
    EXPECT_EQ(StartAtLevel(c.level, resources, prefs), std::nullopt);
    EXPECT_EQ(prefs.GetInt("Level"), c.level - 1) << "the level index of the next ordinary level";
    EXPECT_EQ(prefs.GetInt("FakeLevel"), c.level - 1) << "the HUD shows it plus one";
    EXPECT_EQ(prefs.GetInt("RewardedLevel"), 0);
  }
}

TEST_F(StartLevel, ALevelBeyondTheListOrAStoreWithProgressIsRefusedAndLeftAlone) {
  const int levels = LevelsInTheList();
  const std::string listed = "content/scenes/Level.json lists " + std::to_string(levels) + " ordinary levels";
  // The "wrapped" row has "Level" back at 0 with a whole list played, so only "FakeLevel" shows
  // the progress. "level-only" is the reverse, with "FakeLevel" at 0.
  struct Case {
    const char* name;
    int level;
    int storedLevel, storedFake;
    std::string reason;
  } cases[] = {
      {"beyond", levels + 1, 0, 0, listed},
      {"far-beyond", 1000, 0, 0, listed},
      {"level-saved", 2, 3, 3, "already holds progress (\"Level\" 3, \"FakeLevel\" 3)"},
      {"wrapped", 2, 0, levels, "already holds progress (\"Level\" 0, \"FakeLevel\" " + std::to_string(levels) + ")"},
      {"level-only", 1, 1, 0, "already holds progress"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path store = dir / (std::string(c.name) + ".db");
    PrefsStore prefs(store.string());
    // A zero counter is not written at all, so its key stays absent as in a fresh store.
    if (c.storedLevel) prefs.SetInt("Level", c.storedLevel);
    if (c.storedFake) prefs.SetInt("FakeLevel", c.storedFake);
    // An unrelated value that shows whether a refusal disturbs anything besides the counters.
    prefs.SetInt("Money", 77);
    const std::optional<std::string> refusal = StartAtLevel(c.level, resources, prefs);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("--level " + std::to_string(c.level) + ": "), std::string::npos) << *refusal;
    EXPECT_NE(refusal->find(c.reason), std::string::npos) << *refusal;
    EXPECT_EQ(prefs.GetInt("Level"), c.storedLevel) << "the store is not touched";
    EXPECT_EQ(prefs.GetInt("FakeLevel"), c.storedFake);
    EXPECT_EQ(prefs.GetInt("Money"), 77);
  }
}

}  // namespace
