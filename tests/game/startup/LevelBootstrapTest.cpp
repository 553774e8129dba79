// The level bootstrap on the test level: which level plays, the counters, the per-level records,
// the scenery variant and the global pause.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Time.h"
#include "game/startup/EcsStartup.h"
#include "game/base/GEventPool.h"
#include "game/level/LevelData.h"
#include "game/level/LevelManager.h"
#include "game/level/PauseControllerUc.h"
#include "game/level/ShowEnvironmentUc.h"
#include "tests/game/fixture/LevelFixture.h"

using namespace shardshot;

namespace {

// Starts levels on the fixture's test content and compares what the level manager reads from and
// writes to the saved counters. The tests store the counters first and then call StartLevel, which
// reads them; a second call starts another level on the same store. The LevelRecords tests need no
// running level: they pass data made in code to the static builders and compare the result. The
// last tests follow the scenery and the global pause in the running scene.
class LevelBootstrap : public LevelFixture {};

struct ProgressCase {
  const char* name;
  int level;
  int fakeLevel;
  int expectLevel;
  int expectFake;
};

// Level is an index into the five levels and wraps, while FakeLevel keeps counting: from 4 and 4,
// finishing gives 0 and 5.
TEST_F(LevelBootstrap, FinishingALevelAdvancesAndWrapsTheCounters) {
  const ProgressCase cases[] = {
      {"first level", 0, 0, 1, 1},
      {"middle level", 2, 7, 3, 8},
      {"last of five wraps to the first", 4, 4, 0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prefs.SetInt("Level", c.level);
    prefs.SetInt("FakeLevel", c.fakeLevel);
    StartLevel();
    EXPECT_EQ(Level().GetLevelIndex(), c.level);
    Level().FinishCurrentLevel();
    EXPECT_EQ(prefs.GetInt("Level"), c.expectLevel);
    EXPECT_EQ(prefs.GetInt("FakeLevel"), c.expectFake);
    // The running manager's own index moves along with the saved one, without another start.
    EXPECT_EQ(Level().GetLevelIndex(), c.expectLevel);
  }
}

TEST_F(LevelBootstrap, ARewardedLevelLeavesTheOrdinaryCountersAsTheyWere) {
  prefs.SetInt("Level", 3);
  prefs.SetInt("FakeLevel", 9);
  StartLevel();
  // Only marks the rewarded level as due; it takes the StartLevel below to play it.
  Level().NextRewarded();
  EXPECT_EQ(prefs.GetInt("RewardedLevel"), 1);
  StartLevel();
  ASSERT_TRUE(Level().IsRewardedLevel());
  EXPECT_EQ(Level().GetLocationTemplate().name, "locations/R1");
  Level().FinishCurrentLevel();
  EXPECT_EQ(prefs.GetInt("Level"), 3) << "the ordinary level that was due is due again";
  EXPECT_EQ(prefs.GetInt("FakeLevel"), 9);
  // Finishing clears the mark, so the next start plays ordinary level 3 again.
  EXPECT_EQ(prefs.GetInt("RewardedLevel"), 0);
}

// The location follows NextRewarded at once, with no new start between steps. An unset number is 0
// and plays R1, and the first step to 1 plays R1 too. After 3 the number returns to 1, not to 0.
TEST_F(LevelBootstrap, TheRewardedNumberCyclesOneTwoThreeAndPicksItsLocation) {
  prefs.SetInt("Level", 1);
  prefs.SetInt("RewardedLevel", 1);
  StartLevel();
  EXPECT_EQ(Level().GetLocationTemplate().name, "locations/R1") << "0 plays the first rewarded level";
  const struct {
    int expectNumber;
    const char* expectLocation;
  } steps[] = {{1, "locations/R1"}, {2, "locations/R2"}, {3, "locations/R3"}, {1, "locations/R1"}};
  for (const auto& s : steps) {
    Level().NextRewarded();
    EXPECT_EQ(prefs.GetInt("RewardedNumber"), s.expectNumber);
    EXPECT_EQ(Level().GetLocationTemplate().name, s.expectLocation);
  }
}

// A counter out of range is replaced only for the choice of location and is logged with its value.
// The saved numbers stay as they are.
TEST_F(LevelBootstrap, ASavedCounterOutsideItsListPlaysTheFirstLevelAndKeepsTheRestOfTheProgress) {
  const struct {
    const char* name;
    int level, rewardedLevel, rewardedNumber;
    const char* expectLocation;
    const char* logged;
  } cases[] = {
      {"level beyond the list", 99, 0, 0, "locations/L0", "\"Level\" is 99"},
      {"negative level", -3, 0, 0, "locations/L0", "\"Level\" is -3"},
      {"rewarded number beyond the list", 1, 1, 7, "locations/R1", "\"RewardedNumber\" is 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one log, so a message from the case before could otherwise satisfy the
    // check.
    log.Clear();
    prefs.SetInt("Level", c.level);
    prefs.SetInt("RewardedLevel", c.rewardedLevel);
    prefs.SetInt("RewardedNumber", c.rewardedNumber);
    // Money and FakeLevel have no part in the fault; they are here to show that the rest of the
    // progress is not reset.
    prefs.SetInt("Money", 1234);
    prefs.SetInt("FakeLevel", 41);
    StartLevel();
    ASSERT_NE(Startup().GetWorld(), nullptr) << "the level starts";
    EXPECT_EQ(Level().GetLocationTemplate().name, c.expectLocation);
    EXPECT_TRUE(log.Contains(c.logged));
    EXPECT_EQ(prefs.GetInt("Level"), c.level) << "nothing is overwritten at load";
    EXPECT_EQ(prefs.GetInt("RewardedNumber"), c.rewardedNumber);
    EXPECT_EQ(prefs.GetInt("Money"), 1234);
    EXPECT_EQ(prefs.GetInt("FakeLevel"), 41);
  }
}

TEST_F(LevelBootstrap, TheLevelStartRunsItsStepsAndBuildsTheRecords) {
  StartLevel();
  EXPECT_TRUE(log.Contains("Level start -=-=-=-=-=-="));
  EXPECT_TRUE(log.Contains("SEND EVENT: Start level 1"));
  EXPECT_EQ(engine->GetTime().targetFrameRate, 60);
  EcsStartup& s = Startup();
  // A fight point with two enemies becomes two stops, so three path points give 1 + 2 + 1 = 4.
  ASSERT_EQ(s._cameraData.cameraPoints.size(), 4u);  // Empty, Fight x2, Empty
  EXPECT_FLOAT_EQ(s._cameraData.cameraSpeed, 8.0f);
  ASSERT_EQ(s._enemyData.enemyPoints.size(), 1u);
  EXPECT_FLOAT_EQ(s._enemyData.enemyPoints[0].transformData[1].position.y, 0.5f) << "Fly floats 0.5 up";
  EXPECT_NE(engine->Find("L0"), nullptr) << "the location is spawned";
}

TEST_F(LevelBootstrap, ALevelReadsItsLocationOnce) {
  StartLevel();
  const char* read = "Location 'locations/L0':";
  EXPECT_EQ(log.Count(read), 1) << "the stops and the groups came from one read";
  // Asking again after the start must be answered from what was already read, so the count below
  // stays at 1.
  EXPECT_EQ(Level().GetCameraData().cameraPoints.size(), 4u);  // as the HUD's progress bar asks
  EXPECT_EQ(log.Count(read), 1);

  // Another location is read when asked for; a broken one gives its message at every ask.
  Level().levelSettings[0].locationTemplate.name = "locations/Nowhere";
  // Asking twice shows that a failed read is not remembered as an empty result: the second ask
  // must throw the same message.
  for (int ask = 0; ask < 2; ++ask) {
    try {
      Level().GetEnemyData();
      ADD_FAILURE() << "a missing location gave enemy groups";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "the location 'locations/Nowhere' did not load");
    }
  }
  // Put back so that the start below reads a location that exists.
  Level().levelSettings[0].locationTemplate.name = "locations/L0";

  StartLevel();
  EXPECT_EQ(log.Count(read), 2) << "the next level reads its location afresh";
}

// A location's path and groups, made in code, as the level start reads them.
void MakeLevel(LevelData& level) {
  using S = CameraData::ActionState;
  // Takes an enemy count for states that have no fights too. Empty with 5 and Jump with 2 would
  // show if their counts were wrongly turned into stops.
  auto point = [&](S state, int count, float z) {
    LevelData::PointStruct p(Vec3(0, 0, z));
    p.actionState = state;
    p.enemyCount = count;
    p.rotation = math::Euler(Vec3(0, 30, 0));
    level.pathPoints.push_back(p);
  };
  point(S::Empty, 5, 0);
  point(S::Fight, 3, 5);
  point(S::Jump, 2, 9);
  point(S::Fight, 0, 12);
  point(S::Bonus, 2, 15);
  point(S::Stairs, 1, 18);
}

// Fight with 3 gives three stops, Fight with 0 gives none, and Bonus with 2 gives one Bonus stop
// and then one Fight. With the three single points that makes 8. For Fight and Bonus, index is the
// place in the path, so the bonus at place 4 keeps 4 although the empty fight at 3 was dropped;
// the others carry 0.
TEST(LevelRecords, CameraDataTurnsFightAndBonusPointsIntoOneStopPerKill) {
  using S = CameraData::ActionState;
  LevelData level;
  MakeLevel(level);
  CameraData data = LevelManager::BuildCameraData(level);
  const struct {
    S state;
    int index;
    float z;
  } expected[] = {{S::Empty, 0, 0}, {S::Fight, 1, 5},  {S::Fight, 1, 5}, {S::Fight, 1, 5},
                  {S::Jump, 0, 9},  {S::Bonus, 4, 15}, {S::Fight, 4, 15}, {S::Stairs, 0, 18}};
  // Must stop the test on a mismatch, since the loop indexes the stops by the expected length.
  ASSERT_EQ(data.cameraPoints.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(data.cameraPoints[i].actionState, expected[i].state);
    EXPECT_EQ(data.cameraPoints[i].index, expected[i].index);
    EXPECT_FLOAT_EQ(data.cameraPoints[i].position.z, expected[i].z);
    // The angle went in through math::Euler and is read back in degrees, so it is compared with a
    // tolerance.
    EXPECT_NEAR(data.cameraPoints[i].rotation.y, 30, 1e-3);
  }
}

TEST(LevelRecords, EnemyDataAppliesTheTypesHeightAndTheBonusMark) {
  Resources resources(SHARDSHOT_SOURCE_DIR "/tests/content");
  LevelData level;
  level.enemyListData.name = "data/EnemyList";
  LevelData::GroupStruct group;
  auto enemy = [&](EnemyListData::EnemyType type, Vec3 at, LevelData::SpecificType specific) {
    LevelData::EnemyStruct e(at);
    e.enemyType = type;
    e.specificType = specific;
    group.enemyList.push_back(e);
  };
  enemy(EnemyListData::EnemyType::Fly, Vec3(1, 0, 2), LevelData::SpecificType::None);
  enemy(EnemyListData::EnemyType::Blue, Vec3(3, 1, 4), LevelData::SpecificType::Physic);
  enemy(EnemyListData::EnemyType::Blue, Vec3(0, 0, 9), LevelData::SpecificType::Bonus);
  level.enemyPoints.push_back(group);

  EnemyData data = LevelManager::BuildEnemyData(level);
  ASSERT_EQ(data.enemyPoints.size(), 1u);
  const auto& e = data.enemyPoints[0].transformData;
  ASSERT_EQ(e.size(), 3u);
  // Fly adds its 0.5 to the authored height, 0 + 0.5; Blue adds nothing and stays at 1 below.
  EXPECT_EQ(e[0].position, Vec3(1, 0.5f, 2));
  EXPECT_EQ(e[0].enemyType, EnemyListData::EnemyType::Fly);
  EXPECT_EQ(e[1].position, Vec3(3, 1, 4));
  EXPECT_FALSE(e[1].bonus) << "Physic is treated like None";
  EXPECT_TRUE(e[2].bonus);
  EXPECT_FALSE(e[2].enemyObject);

  enemy(EnemyListData::EnemyType::Samurai, Vec3(0), LevelData::SpecificType::None);
  // The level holds a copy of the group, so the enlarged one has to be assigned again.
  level.enemyPoints[0] = group;
  EXPECT_THROW(LevelManager::BuildEnemyData(level), std::out_of_range) << "a type the catalogue lacks";
}

TEST(LevelRecords, TheEnvironmentVariantFollowsTheLevelIndex) {
  // Both ends of each range are tried: 0 to 9, 10 to 24, 25 to 39 and 40 to 54. The first spans
  // ten levels, the others fifteen, and 55 has no variant and gives -1.
  const std::pair<int, int> cases[] = {{0, 0}, {9, 0}, {10, 1}, {24, 1}, {25, 2}, {39, 2}, {40, 3}, {54, 3}, {55, -1}};
  for (auto [level, variant] : cases) EXPECT_EQ(ShowEnvironmentUc::VariantForLevel(level), variant) << level;
}

TEST_F(LevelBootstrap, AnOrdinaryLevelShowsItsVariantAndARewardedLevelTheDaemonScenery) {
  StartLevel();
  auto* env = engine->FindObjectOfType<ShowEnvironmentUc>();
  ASSERT_NE(env, nullptr);
  EXPECT_TRUE(engine->Find("Meadow"));
  EXPECT_FALSE(engine->Find("Daemon")) << "inactive objects are not found";
  EXPECT_EQ(env->AppliedSky(), "skies/Meadow");

  prefs.SetInt("RewardedLevel", 1);
  StartLevel();
  // Looked up again, because the pointer above belongs to the scene of the previous start.
  env = engine->FindObjectOfType<ShowEnvironmentUc>();
  EXPECT_TRUE(engine->Find("Daemon"));
  EXPECT_FALSE(engine->Find("Meadow"));
  EXPECT_EQ(env->AppliedSky(), "skies/Daemon");
}

TEST_F(LevelBootstrap, AGlobalPauseHoldsTimeStillUntilTheContinue) {
  StartLevel();
  GEventPool::SendMessage(PauseControllerUc::GlobalPauseEvent{});
  Step();
  EXPECT_EQ(Time::Get().timeScale, 0);
  // The pause has to set the scale to 0 again on each frame. Setting it once would let another
  // effect restart the game while it is paused.
  Time::Get().timeScale = 1;  // a slow motion ending meanwhile
  Step();
  EXPECT_EQ(Time::Get().timeScale, 0);
  GEventPool::SendMessage(PauseControllerUc::GlobalContinueEvent{});
  // Time runs again within the send, before any frame. The steps that follow show that the hold is
  // really gone.
  EXPECT_EQ(Time::Get().timeScale, 1);
  Step(3);
  EXPECT_EQ(Time::Get().timeScale, 1);
}

}  // namespace
