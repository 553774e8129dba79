// The executable played by its own bot, headless, as CI and a new user run it: levels won in a
// row on a fresh store with no warning or error in the log and the chatter kept off the console,
// a report that agrees with the saved progress and repeats exactly, a bot told to miss that
// loses, continues through an advertisement and replays, the daemon's level won by shooting its
// fire balls and lost by leaving them alone, a run killed in the middle of a level
// that keeps every level completed before, a run from a level of the list with an entry per level
// played, the full run over every level of the list on two seeds, and barrels and bombs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/PrefsStore.h"
#include "tests/autoplay/GameProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using shardshot::rig::GameProcess;
using shardshot::rig::LevelList;

// The land an ordinary level plays in, by its level index.
std::string LandOf(int levelIndex) {
  return levelIndex < 10 ? "Meadow" : levelIndex < 25 ? "Autumn" : levelIndex < 40 ? "Desert" : "Snow";
}

// The level entries' frames account for every frame of the run: the first level loads after
// the start-up frames, each entry runs from its load to its win screen and on to the next load.
void ExpectFramesAddUp(const json& report) {
  const json& levels = report["levels"];
  ASSERT_FALSE(levels.empty());
  int next = levels[0]["startFrame"].get<int>();
  EXPECT_GT(next, 0) << "the start-up scene comes first";
  for (const json& level : levels) {
    EXPECT_EQ(level["startFrame"].get<int>(), next) << level["location"];
    EXPECT_GT(level["frames"].get<int>(), 0) << level["location"];
    EXPECT_NEAR(level["seconds"].get<double>(), level["frames"].get<int>() / 60.0, 0.006);
    // Play is the level's time less the advertisements watched in it.
    EXPECT_GE(level["adFrames"].get<int>(), 0);
    EXPECT_LT(level["adFrames"].get<int>(), level["frames"].get<int>());
    EXPECT_NEAR(level["playSeconds"].get<double>(),
                (level["frames"].get<int>() - level["adFrames"].get<int>()) / 60.0, 0.006);
    next += level["frames"].get<int>() + level["framesAfterWin"].get<int>();
  }
  EXPECT_EQ(next, report["frames"].get<int>()) << "no frame counted twice or left out";
}

// What the saved progress holds after a run.
struct Saved {
  int money, level, fakeLevel, keys;
};
Saved ReadStore(const fs::path& store) {
  shardshot::PrefsStore prefs(store.string());
  return {prefs.GetInt("Money"), prefs.GetInt("Level"), prefs.GetInt("FakeLevel"), prefs.GetInt("Key")};
}

const std::vector<std::string> kFiveLevels = {"--autoplay", "--levels", "5", "--seed", "1", "--frames", "80000"};

TEST(AutoplayRun, WinsFiveLevelsInARowWithAReportThatAgreesWithTheStoreAndRepeatsExactly) {
  GameProcess first("five-levels-1", kFiveLevels);
  GameProcess second("five-levels-2", kFiveLevels);
  first.Start();
  second.Start();  // the same command on its own fresh store, at the same time
  ASSERT_EQ(first.Wait(), 0) << first.Stderr();
  ASSERT_EQ(second.Wait(), 0) << second.Stderr();

  json report = first.Report();
  EXPECT_EQ(report["levelsWon"], 5);
  EXPECT_EQ(report["levelsLost"], 0) << "five in a row";
  EXPECT_EQ(report["hostageScreens"], 0);
  EXPECT_GT(report["shots"].get<int>(), 0);
  EXPECT_GT(report["hits"].get<int>(), report["shots"].get<int>() / 2) << "the bot aims at enemies and mostly hits";
  EXPECT_GT(report["headshots"].get<int>(), 0) << "heads in plain sight are preferred";
  EXPECT_GT(report["ads"]["rewarded"].get<int>(), 0) << "the win screens' offers were watched";
  EXPECT_EQ(report["bot"]["starts"], 5);
  EXPECT_EQ(report["reviewPrompts"], 1) << "the game asked for a review once, after the third win";
  EXPECT_EQ(report["reviewsSubmitted"], 1) << "the bot rated it";
  EXPECT_EQ(report["settingsOpened"], 0) << "no tap or drag of the bot reached the gear or the pause button";
  EXPECT_GT(report["specials"]["shieldTilesReleased"].get<int>(), 0) << "the Gnaars' bucklers were shot through";
  EXPECT_GT(report["specials"]["shieldsFallen"].get<int>(), 0);
  EXPECT_EQ(report["specials"]["hostageCheers"], 1) << "the first level's hostage cheered";
  // Tasks run from the second level on: some are finished, and each reward panel is answered once.
  const json& tasks = report["tasks"];
  EXPECT_EQ(tasks["switchOn"], true);
  EXPECT_GT(tasks["tasksCompleted"].get<int>(), 0);
  EXPECT_GE(tasks["tasksStarted"].get<int>(), tasks["tasksCompleted"].get<int>());
  EXPECT_GT(tasks["taskPanelsAnswered"].get<int>(), 0);
  EXPECT_EQ(tasks["taskPanelsAnswered"].get<int>(),
            tasks["taskRewardsPaid"].get<int>() + tasks["taskRewardsDeclined"].get<int>())
      << "every answered panel paid once, multiplied or plain";
  // The player's feedback: hit markers on the hits, dust where misses landed, each level's land
  // music (the first levels are the Meadow's), and a click for every button the bot pressed.
  const json& feedback = report["feedback"];
  EXPECT_GT(feedback["hitMarkers"].get<int>(), 0);
  EXPECT_GE(feedback["hitMarkers"].get<int>(), report["hits"].get<int>()) << "every hit flashed the marker";
  EXPECT_GT(feedback["strongHitMarkers"].get<int>(), 0) << "the headshots flashed the strong one";
  EXPECT_GT(feedback["missPuffs"].get<int>(), 0);
  EXPECT_GE(feedback["musicStarts"].get<int>(), 5) << "each level started its land's music";
  EXPECT_EQ(feedback["lands"]["Meadow"]["music"], "music_meadow");
  EXPECT_EQ(feedback["lands"]["Meadow"]["ambience"], "ambience_meadow");
  EXPECT_GT(feedback["uiTaps"].get<int>(), 0);
  EXPECT_GT(report["frames"].get<int>(), 0);
  for (const char* costs : {"simulationMs", "renderMs", "frameMs"})
    for (const char* figure : {"p50", "p99", "max"}) EXPECT_TRUE(report["performance"][costs][figure].is_number());
  EXPECT_GT(report["performance"]["peakRssMb"].get<double>(), 0);
  EXPECT_EQ(report["performance"]["rssMbAfterEachWin"].size(), 5u);
  // Start-up comes first, then the level scene; each level's scene load is counted apart from
  // play, and each level's own play frames are some of the run's.
  const json& perf = report["performance"];
  EXPECT_GT(perf["firstFrameMs"].get<double>(), 0);
  EXPECT_LE(perf["firstFrameMs"].get<double>(), perf["firstLevelFrameMs"].get<double>());
  EXPECT_FALSE(perf.contains("fps")) << "headless frames wait for nothing";
  EXPECT_GE(perf["loads"]["count"].get<int>(), 5);
  ASSERT_EQ(perf["levels"].size(), report["levels"].size());
  for (size_t i = 0; i < perf["levels"].size(); ++i) {
    const json& costs = perf["levels"][i];
    const json& level = report["levels"][i];
    SCOPED_TRACE(level["location"].get<std::string>());
    EXPECT_EQ(costs["location"], level["location"]);
    EXPECT_GE(costs["loadFrames"].get<int>(), 1);
    EXPECT_GT(costs["loadMs"].get<double>(), 0);
    EXPECT_LE(costs["simulationMs"]["max"].get<double>(), perf["simulationMs"]["max"].get<double>());
    EXPECT_LE(costs["simulationMs"]["p99"].get<double>(), costs["simulationMs"]["max"].get<double>());
    EXPECT_GE(level["maxLivingEnemies"].get<int>(), 1) << "a fight needs an enemy";
    EXPECT_LE(level["maxLivingEnemies"].get<int>(), level["enemies"].get<int>()) << "never more alive than it killed";
  }
  EXPECT_GE(report["levels"][0]["maxAwakeBodies"].get<int>(), 1) << "the first level's pieces fall";

  Saved saved = ReadStore(first.Store());
  EXPECT_EQ(saved.money, report["money"]) << "the report's money is what was saved";
  EXPECT_EQ(saved.level, report["storedLevel"]);
  EXPECT_EQ(saved.fakeLevel, report["storedFakeLevel"]);
  // A bonus level taken from an offer is won too, but is no ordinary level.
  const int bonusLevels = report["offers"]["bonusLevelsPlayed"].get<int>();
  EXPECT_EQ(saved.fakeLevel, 5 - bonusLevels) << "the ordinary levels shown as played";
  // The first levels' keys were shot, and three of them opened a chests screen.
  EXPECT_GE(report["keysCollected"].get<int>(), 3);
  EXPECT_GE(report["bot"]["keyAims"].get<int>(), report["keysCollected"].get<int>()) << "each key was aimed at";
  EXPECT_GE(report["chestsScreens"].get<int>(), 1);
  EXPECT_GE(report["chestsOpened"].get<int>(), 3);
  EXPECT_EQ(report["bot"]["chestTaps"], report["chestsOpened"]) << "every chest was opened by a tap";
  EXPECT_EQ(saved.keys, report["keys"]);
  EXPECT_EQ(saved.keys, report["keysCollected"].get<int>() - report["keysSpent"].get<int>())
      << "the keys held are the keys collected less the keys spent";
  EXPECT_EQ(saved.level, saved.fakeLevel % static_cast<int>(LevelList().size())) << "the levels of the list in order";
  EXPECT_NE(first.Stdout().find("shardshot: won 5 lost 0 |"), std::string::npos) << "the summary line: " << first.Stdout();
  EXPECT_EQ(first.Problems(), std::vector<std::string>{}) << "five good levels give no warning and no error";
  EXPECT_EQ(first.Stderr().find("Shoot\n"), std::string::npos) << "the chatter stays in the log file: " << first.Stderr();
  EXPECT_NE(first.Log().find("Shoot\n"), std::string::npos) << "the log file holds it";

  json again = second.Report();
  report.erase("performance");
  again.erase("performance");
  EXPECT_EQ(report, again) << "the same seed and input give the same run";
}

TEST(AutoplayRun, ABotThatMissesLosesContinuesThroughAnAdvertisementAndReplays) {
  GameProcess missing("miss-on-purpose", {"--autoplay", "--levels", "1", "--seed", "1", "--frames", "24000", "--bot-settings",
                                  (GameProcess::DirOf("miss-on-purpose") / "miss.json").string()});
  // Every shot goes well above the enemies; one continue per attempt, then the replay.
  std::ofstream(missing.Dir() / "miss.json") << R"({"aimOffset": [0, -700], "continuesPerLevel": 1})";
  ASSERT_EQ(missing.RunToEnd(), 0) << missing.Stderr();

  json report = missing.Report();
  EXPECT_EQ(report["levelsWon"], 0);
  EXPECT_EQ(report["hits"], 0) << "every shot missed";
  EXPECT_EQ(report["feedback"]["hitMarkers"], 0) << "no hit, no marker";
  EXPECT_GE(report["feedback"]["dangerGlows"].get<int>(), report["levelsLost"].get<int>())
      << "the edges glowed red as each enemy closed in to win";
  EXPECT_GE(report["levelsLost"].get<int>(), 2) << "lost, continued, lost again";
  EXPECT_GE(report["bot"]["continues"].get<int>(), 1);
  EXPECT_GE(report["ads"]["rewardsEarned"].get<int>(), 1) << "the continue was paid with an advertisement";
  EXPECT_GE(report["bot"]["replays"].get<int>(), 1) << "then the level was played again";
  EXPECT_GE(report["bot"]["starts"].get<int>(), 2) << "the replay began at the start button";
  EXPECT_EQ(ReadStore(missing.Store()).level, 0) << "nothing was completed";
  // The replays go on in the first level's entry: left unwon, with every lose screen in it.
  ASSERT_EQ(report["levels"].size(), 1u) << report["levels"];
  const json& level = report["levels"][0];
  EXPECT_EQ(level["location"], LevelList()[0].location);
  EXPECT_EQ(level["won"], false);
  EXPECT_EQ(level["gun"], nullptr) << "no win screen";
  EXPECT_EQ(level["losses"], report["levelsLost"]);
  EXPECT_EQ(level["enemies"], 0);
  EXPECT_EQ(level["frames"].get<int>() + level["startFrame"].get<int>(), report["frames"]) << "left at the run's end";
}

// The daemon's bonus level, started from a store that says a bonus level comes next: the bot
// shoots the fire balls down and wins; a bot told to leave them alone is caught by one and loses.
// Shot fire balls drop the odd bomb, and every bomb panel holds the level for a while.
TEST(AutoplayRun, TheDaemonLevelIsWonByShootingItsFireBallsAndLostByLeavingThemAlone) {
  struct Run {
    const char* name;
    const char* settings;
    std::unique_ptr<GameProcess> process;
  };
  Run runs[] = {{"daemon-shot-down", R"({})", nullptr},
                {"daemon-left-alone", R"({"shootFireBalls": false, "continuesPerLevel": 0})", nullptr}};
  for (Run& run : runs) {
    run.process = std::make_unique<GameProcess>(
        run.name, std::vector<std::string>{"--autoplay", "--levels", "1", "--seed", "1", "--frames", "40000",
                                           "--bot-settings", (GameProcess::DirOf(run.name) / "bot.json").string()});
    std::ofstream(run.process->Dir() / "bot.json") << run.settings;
    shardshot::PrefsStore prefs(run.process->Store().string());
    prefs.SetInt("RewardedLevel", 1);
    prefs.SetInt("RewardedNumber", 1);  // Ember Gate, with the daemon in its last fight
  }
  for (Run& run : runs) run.process->Start();
  for (Run& run : runs) ASSERT_EQ(run.process->Wait(), 0) << run.process->Stderr();

  json shot = runs[0].process->Report();
  EXPECT_EQ(shot["levelsWon"], 1);
  EXPECT_EQ(shot["levelsLost"], 0);
  EXPECT_GT(shot["specials"]["fireBallsThrown"].get<int>(), 0);
  EXPECT_GT(shot["specials"]["fireBallsShot"].get<int>(), 0);
  EXPECT_GT(shot["bot"]["fireBallAims"].get<int>(), 0);
  EXPECT_NE(runs[0].process->Log().find("Location 'locations/Rewarded01'"), std::string::npos);

  json alone = runs[1].process->Report();
  EXPECT_GE(alone["levelsLost"].get<int>(), 1) << "a ball that is left alone loses the level";
  EXPECT_EQ(alone["bot"]["fireBallAims"], 0);
  EXPECT_GE(alone["bot"]["replays"].get<int>(), 1) << "no continue: the level is played again";
}

TEST(AutoplayRun, AKilledRunKeepsEveryLevelCompletedBefore) {
  // The bot declines the offers, so every level it plays is one of the list.
  const std::vector<std::string> noOffers = {"--bot-settings", (GameProcess::DirOf("killed") / "no-ads.json").string()};
  std::vector<std::string> args = {"--autoplay", "--levels", "5", "--seed", "1", "--frames", "80000"};
  args.insert(args.end(), noOffers.begin(), noOffers.end());
  GameProcess killed("killed", args);
  std::ofstream(killed.Dir() / "no-ads.json") << R"({"watchAds": false})";
  killed.Start();
  // The third level is under way: two completed, its start button touched, a moment of play.
  ASSERT_TRUE(killed.WaitForLog("autoplay: level started", 3, 240)) << killed.Stderr();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  killed.Kill();
  Saved atKill = ReadStore(killed.Store());
  EXPECT_EQ(atKill.level, 2) << "two levels completed before the kill";
  EXPECT_EQ(atKill.fakeLevel, 2);
  EXPECT_GT(atKill.money, 0);

  // Starting again on the same store plays on from the third level.
  GameProcess again("killed-resumed", {"--autoplay", "--levels", "1", "--seed", "1", "--frames", "30000", "--bot-settings",
                                       (GameProcess::DirOf("killed-resumed") / "no-ads.json").string()});
  std::ofstream(again.Dir() / "no-ads.json") << R"({"watchAds": false})";
  fs::copy_file(killed.Store(), again.Store());
  for (const char* journal : {"-wal", "-shm"})
    if (fs::exists(killed.Store().string() + journal))
      fs::copy_file(killed.Store().string() + journal, again.Store().string() + journal);
  ASSERT_EQ(again.RunToEnd(), 0) << again.Stderr();
  Saved after = ReadStore(again.Store());
  EXPECT_EQ(after.level, 3);
  EXPECT_EQ(after.fakeLevel, 3);
  EXPECT_GE(after.money, atKill.money);
}

// Two levels from the middle of the list (--level), an entry for each in order: where it was,
// the gun at its win screen, the enemies killed, and frames that add up to the run's.
TEST(AutoplayRun, ARunFromALevelOfTheListHasAnEntryForEachLevelPlayed) {
  const auto list = LevelList();
  ASSERT_GE(list.size(), 5u);
  GameProcess run("from-level-4", {"--autoplay", "--level", "4", "--levels", "2", "--seed", "1", "--frames", "40000"});
  ASSERT_EQ(run.RunToEnd(), 0) << run.Stderr();
  json report = run.Report();
  EXPECT_EQ(report["levelsWon"], 2);
  const json& levels = report["levels"];
  ASSERT_EQ(levels.size(), 2u) << levels << "; the level loaded as the run ended was never played";
  for (int i = 0; i < 2; ++i) {
    const json& level = levels[static_cast<size_t>(i)];
    const int index = 3 + i;
    SCOPED_TRACE(level.dump());
    EXPECT_EQ(level["location"], list[static_cast<size_t>(index)].location);
    EXPECT_EQ(level["levelName"], list[static_cast<size_t>(index)].name);
    EXPECT_EQ(level["levelIndex"], index);
    EXPECT_EQ(level["levelNumber"], index + 1) << "the number the HUD shows";
    EXPECT_EQ(level["land"], LandOf(index));
    EXPECT_EQ(level["rewarded"], false);
    EXPECT_EQ(level["won"], true);
    EXPECT_EQ(level["losses"], 0);
    EXPECT_GT(level["enemies"].get<int>(), 0);
    EXPECT_TRUE(level["gun"].is_string());
  }
  ExpectFramesAddUp(report);
  EXPECT_NE(run.Log().find("Location '" + list[3].location + "'"), std::string::npos) << "the first load played level 4";
  Saved saved = ReadStore(run.Store());
  EXPECT_EQ(saved.fakeLevel, 5) << "--level 4 counts three levels as done; two more were completed";
  // The second win screen may open a bonus level the run ends before; while it is due the
  // saved level is the one after it minus one.
  const int bonusDue = report["offers"]["bonusOffersTaken"].get<int>() - report["offers"]["bonusLevelsPlayed"].get<int>();
  ASSERT_TRUE(bonusDue == 0 || bonusDue == 1) << bonusDue;
  EXPECT_EQ(saved.level, 5 % static_cast<int>(list.size()) - bonusDue);
  EXPECT_EQ(run.Errors(), std::vector<std::string>{});
}

// The full run: every ordinary level of the list won in a row from a fresh store, and every bonus
// level the win screens offered played and won on the way, seeds 1 and 2 in two processes at
// once. The report has an entry for each, the ordinary ones covering each location of the list
// once, in order; the store agrees; the log holds no error. (How the memory holds up over it is
// shown by bench/soak.)
TEST(AutoplayRun, EveryLevelOfTheListIsWonInARowOnTwoSeeds) {
  const auto list = LevelList();
  ASSERT_FALSE(list.empty());
  const int count = static_cast<int>(list.size());
  std::vector<std::unique_ptr<GameProcess>> runs;
  for (const char* seed : {"1", "2"})
    runs.push_back(std::make_unique<GameProcess>(std::string("full-run-seed-") + seed,
                                                 std::vector<std::string>{"--autoplay", "--levels", "all", "--seed", seed,
                                                                          "--frames", "1500000"}));
  for (auto& run : runs) run->Start();
  for (auto& run : runs) ASSERT_EQ(run->Wait(), 0) << run->Stderr();
  for (auto& run : runs) {
    SCOPED_TRACE(run->Dir().filename().string());
    json report = run->Report();
    const json& offers = report["offers"];
    const int bonusLevels = offers["bonusLevelsPlayed"].get<int>();
    EXPECT_EQ(offers["bonusOffersTaken"], bonusLevels) << "every bonus level offered was played, the last one's too";
    EXPECT_EQ(report["levelsWon"].get<int>(), count + bonusLevels);
    // In a row: no level played again. A lose screen the bot answers by continuing the fight
    // through an advertisement is told apart (the golden daemon offered in Glacier Steps can
    // reach a late gun the bot has not upgraded).
    EXPECT_EQ(report["bot"]["replays"], 0) << "no level played again";
    EXPECT_EQ(report["hostageScreens"], 0) << "no hostage shot";
    EXPECT_EQ(report["levelsLost"], report["bot"]["continues"]) << "every lose screen answered by going on";
    EXPECT_EQ(report["performance"]["rssMbAfterEachWin"].size(), static_cast<size_t>(count + bonusLevels));

    const json& levels = report["levels"];
    ASSERT_EQ(levels.size(), static_cast<size_t>(count + bonusLevels));
    int ordinary = 0, bonus = 0;
    for (const json& level : levels) {
      SCOPED_TRACE(level.dump());
      EXPECT_EQ(level["won"], true);
      EXPECT_GT(level["enemies"].get<int>(), 0);
      if (level["rewarded"].get<bool>()) {
        ++bonus;
        EXPECT_EQ(level["land"], "Daemon");
        EXPECT_EQ(level["levelNumber"], ordinary + 1) << "the HUD shows the ordinary levels completed plus one";
        continue;
      }
      ASSERT_LT(ordinary, count) << "no ordinary level twice";
      EXPECT_EQ(level["location"], list[static_cast<size_t>(ordinary)].location) << "each location of the list once, in order";
      EXPECT_EQ(level["levelIndex"], ordinary);
      EXPECT_EQ(level["levelNumber"], ordinary + 1);
      EXPECT_EQ(level["land"], LandOf(ordinary));
      ++ordinary;
    }
    EXPECT_EQ(ordinary, count);
    EXPECT_EQ(bonus, bonusLevels);
    ExpectFramesAddUp(report);
    int adFrames = 0;
    for (const json& level : levels) adFrames += level["adFrames"].get<int>();
    EXPECT_GT(adFrames, 0) << "advertisements watched in play (bomb panels, golden offers) are no play time";

    Saved saved = ReadStore(run->Store());
    EXPECT_EQ(saved.fakeLevel, count) << "every ordinary level shown as played";
    EXPECT_EQ(saved.level, 0) << "round to the first level of the list";
    EXPECT_EQ(saved.money, report["money"]);
    EXPECT_EQ(saved.keys, report["keys"]);
    shardshot::PrefsStore prefs(run->Store().string());
    EXPECT_EQ(prefs.GetInt("RewardedLevel"), 0) << "no bonus level left due";
    EXPECT_EQ(run->Errors(), std::vector<std::string>{});
  }
}

// Twenty levels from just before midnight, everything between the levels met through the
// pointer: keys shot and chests opened, the win screens' offers lending guns and opening bonus
// levels, a gun owned through its progress and picked in the carousel, the welcome-back gift of
// the new day and the review dialogue. What the report counts is what the store holds, and the
// same command on a fresh store gives the same report.
TEST(AutoplayRun, TwentyLevelsAcrossMidnightEarnEverythingBetweenTheLevels) {
  const std::vector<std::string> args = {"--autoplay", "--levels", "20", "--seed", "1", "--frames", "200000",
                                         "--date", "2026-12-24 23:50:00"};
  GameProcess run("meta-game-1", args);
  GameProcess again("meta-game-2", args);
  run.Start();
  again.Start();
  ASSERT_EQ(run.Wait(), 0) << run.Stderr();
  ASSERT_EQ(again.Wait(), 0) << again.Stderr();
  json report = run.Report();
  EXPECT_EQ(report["levelsWon"], 20);
  const json& offers = report["offers"];
  EXPECT_GE(offers["gunOffersTaken"].get<int>(), 1);
  EXPECT_GE(offers["bonusLevelsPlayed"].get<int>(), 1);
  // Every bonus level taken was won, but one the run's last win screen opens: the run ends there.
  const int bonusTaken = offers["bonusOffersTaken"].get<int>();
  EXPECT_LE(offers["bonusLevelsPlayed"].get<int>(), bonusTaken);
  EXPECT_GE(offers["bonusLevelsPlayed"].get<int>(), bonusTaken - 1) << "every bonus level taken was won";
  EXPECT_EQ(offers["welcomeGifts"], 1) << "one new day, one gift";
  EXPECT_EQ(report["bot"]["giftsCollected"], 1);
  EXPECT_EQ(report["bot"]["offersTaken"].get<int>(),
            offers["gunOffersTaken"].get<int>() + offers["bonusOffersTaken"].get<int>());
  // Keys and chests.
  EXPECT_GE(report["keysCollected"].get<int>(), 3);
  EXPECT_GE(report["chestsScreens"].get<int>(), 1);
  EXPECT_GE(report["chestsOpened"].get<int>(), 3);
  EXPECT_EQ(report["bot"]["chestTaps"], report["chestsOpened"]);
  // A gun owned through its progress, then picked in the carousel by dragging it to the centre.
  EXPECT_GE(report["gunsUnlocked"].get<int>(), 1);
  EXPECT_GE(report["gunsSelected"].get<int>(), 1);
  EXPECT_GE(report["bot"]["carouselDrags"].get<int>(), 1);
  EXPECT_NE(std::find_if(report["levels"].begin(), report["levels"].end(),
                         [](const json& level) { return level["gun"] == "Shotgun"; }),
            report["levels"].end())
      << "the first gun won by playing was played with";
  EXPECT_EQ(report["reviewPrompts"], 1) << "asked once per install";
  EXPECT_EQ(report["settingsOpened"], 0) << "the bot leaves the settings alone";

  // The store agrees: the bonus levels cycle "RewardedNumber", the gift wrote the new day.
  Saved saved = ReadStore(run.Store());
  EXPECT_EQ(saved.fakeLevel, 20 - offers["bonusLevelsPlayed"].get<int>());
  EXPECT_EQ(saved.keys, report["keysCollected"].get<int>() - report["keysSpent"].get<int>());
  EXPECT_EQ(saved.money, report["money"]);
  EXPECT_EQ(offers["storedRewardedNumber"].get<int>(), (offers["bonusOffersTaken"].get<int>() - 1) % 3 + 1);
  shardshot::PrefsStore prefs(run.Store().string());
  EXPECT_EQ(prefs.GetString("LastSession").substr(0, 10), "2026-12-25");
  EXPECT_EQ(offers["storedLastSession"], prefs.GetString("LastSession"));
  EXPECT_FLOAT_EQ(report["storedGunPopup"].get<float>(), prefs.GetFloat("GunPopup"));
  EXPECT_NE(run.Log().find("Location 'locations/Rewarded01'"), std::string::npos) << "the first bonus level was played";
  EXPECT_EQ(run.Errors(), std::vector<std::string>{});

  json second = again.Report();
  report.erase("performance");
  second.erase("performance");
  EXPECT_EQ(report, second) << "the same seed, date and input give the same run";
}

// Barrels and bombs over ten levels, once taking every advertisement and once taking none:
// barrels shot among the enemies go off, dropped bombs open the bomb panel, which the bot
// answers (ten bombs or so for an advertisement, one for "no thanks" or "CONTINUE"), and the bot
// throws bombs at crowds. The stock saved is the bombs granted less the bombs thrown.
TEST(AutoplayRun, TenLevelsDropGrantAndThrowBombsAndSetOffBarrels) {
  struct Case {
    const char* name;
    const char* settings;
  };
  const Case cases[] = {{"bombs-ads", R"({})"}, {"bombs-no-ads", R"({"watchAds": false})"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameProcess run(c.name, {"--autoplay", "--levels", "10", "--seed", "1", "--frames", "150000", "--bot-settings",
                             (GameProcess::DirOf(c.name) / "bot.json").string()});
    std::ofstream(run.Dir() / "bot.json") << c.settings;
    ASSERT_EQ(run.RunToEnd(), 0) << run.Stderr();
    json report = run.Report();
    EXPECT_EQ(report["levelsWon"], 10);
    const json& bombs = report["bombs"];
    const json& bot = report["bot"];
    EXPECT_GE(bombs["barrelsExploded"].get<int>(), 1);
    EXPECT_GE(bot["barrelAims"].get<int>(), bombs["barrelsExploded"].get<int>()) << "every barrel went off by a shot";
    EXPECT_GE(bombs["bombsDropped"].get<int>(), 1);
    EXPECT_EQ(bombs["bombPanels"], bombs["bombsDropped"]) << "every drop opened the panel";
    EXPECT_EQ(bot["bombPanelsAnswered"], bombs["bombPanels"]);
    EXPECT_GE(bombs["bombsThrown"].get<int>(), 1);
    EXPECT_EQ(bot["bombThrows"], bombs["bombsThrown"]) << "every throw was a tap on the bomb button";
    if (std::string(c.name) == "bombs-no-ads")
      EXPECT_EQ(bombs["bombsGranted"], bombs["bombPanels"]) << "one bomb for each panel declined";
    else
      EXPECT_GT(bombs["bombsGranted"].get<int>(), bombs["bombPanels"].get<int>()) << "more for the advertisement";
    shardshot::PrefsStore prefs(run.Store().string());
    EXPECT_EQ(prefs.GetInt("Bomb"), bombs["storedBomb"]);
    EXPECT_EQ(prefs.GetInt("Bomb"), bombs["bombsGranted"].get<int>() - bombs["bombsThrown"].get<int>())
        << "a fresh store: the stock is what was granted less what was thrown";
    EXPECT_EQ(run.Errors(), std::vector<std::string>{});
  }
}

// A gun saved before the level, each single-shot gun of the game in turn: the gun is in hand from
// the start, the bot starts the level once by shooting the start button, buys its upgrades for
// that gun and wins.
TEST(AutoplayRun, WinsALevelWithEachSingleShotGunSavedBeforehand) {
  std::ifstream file(fs::path(SHARDSHOT_SOURCE_DIR) / "content" / "data" / "Shoot.json");
  json guns = json::parse(file, nullptr, false)["guns"];
  ASSERT_TRUE(guns.is_array());
  struct Run {
    int gun;
    std::string name;
    std::unique_ptr<GameProcess> process;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < guns.size(); ++i) {
    if (guns[i].value("queueShoot", false)) continue;
    const std::string dir = "saved-gun-" + std::to_string(i);
    auto process = std::make_unique<GameProcess>(
        dir, std::vector<std::string>{"--autoplay", "--levels", "1", "--seed", "1", "--frames", "12000"});
    {
      shardshot::PrefsStore prefs(process->Store().string());
      prefs.SetInt("Gun", static_cast<int>(i));
      prefs.SetInt("Money", 200);  // two upgrades: 50$ and 100$
    }
    runs.push_back({static_cast<int>(i), guns[i]["gunName"].get<std::string>(), std::move(process)});
  }
  ASSERT_GT(runs.size(), 1u) << "the game has single-shot guns besides the starter";
  // Three processes at a time.
  for (size_t first = 0; first < runs.size(); first += 3) {
    const size_t last = std::min(runs.size(), first + 3);
    for (size_t i = first; i < last; ++i) runs[i].process->Start();
    for (size_t i = first; i < last; ++i) EXPECT_EQ(runs[i].process->Wait(), 0) << runs[i].process->Stderr();
  }
  for (const Run& run : runs) {
    SCOPED_TRACE("gun " + std::to_string(run.gun) + " " + run.name);
    json report = run.process->Report();
    EXPECT_EQ(report["levelsWon"], 1);
    EXPECT_EQ(report["bot"]["starts"], 1) << "one start, the shot at the button";
    EXPECT_GT(report["hits"].get<int>(), 0);
    EXPECT_EQ(report["bot"]["upgrades"], 2);
    shardshot::PrefsStore prefs(run.process->Store().string());
    EXPECT_EQ(prefs.GetInt("Gun"), run.gun) << "the saved gun stays saved";
    EXPECT_EQ(prefs.GetInt(run.name + "_Damage"), 2) << "the upgrades went to the gun in hand";
    EXPECT_FALSE(prefs.HasKey("_Damage"));
  }
}

TEST(AutoplayRun, WinsALevelWithEachQueueGunLentForTheNextSpawn) {
  std::ifstream file(fs::path(SHARDSHOT_SOURCE_DIR) / "content" / "data" / "Shoot.json");
  json guns = json::parse(file, nullptr, false)["guns"];
  ASSERT_TRUE(guns.is_array());
  struct Run {
    std::string name;
    std::unique_ptr<GameProcess> process;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < guns.size(); ++i) {
    if (!guns[i].value("queueShoot", false)) continue;
    auto process = std::make_unique<GameProcess>("lent-queue-gun-" + std::to_string(i),
                                                 std::vector<std::string>{"--autoplay", "--levels", "1", "--seed", "1",
                                                                          "--frames", "12000"});
    {
      shardshot::PrefsStore prefs(process->Store().string());
      prefs.SetInt("RewardedGun", static_cast<int>(i));
    }
    runs.push_back({guns[i]["gunName"].get<std::string>(), std::move(process)});
  }
  ASSERT_FALSE(runs.empty()) << "the game has queue guns";
  for (Run& run : runs) run.process->Start();
  for (Run& run : runs) EXPECT_EQ(run.process->Wait(), 0) << run.process->Stderr();
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    json report = run.process->Report();
    EXPECT_EQ(report["levelsWon"], 1);
    EXPECT_EQ(report["levelsLost"], 0) << "the enemies die to the lent gun, not to a replay with the starter";
    EXPECT_GT(report["queueHits"].get<int>(), 0);
    EXPECT_GT(report["piecesReleased"].get<int>(), report["queueHits"].get<int>() / 2)
        << "most queue-gun hits break a piece off";
  }
}

}  // namespace
