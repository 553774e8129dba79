// The executable's bot and the gun carousel: a win that completes the first popup gun announces
// it, and in the next level's shop the bot drags the carousel to that gun through the pointer and
// selects it, so the level is won with it; the report's counts and the store agree. Told to,
// it borrows the last gun that can be tried for an advertisement instead.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/core/PrefsStore.h"
#include "tests/autoplay/GameProcess.h"

using nlohmann::json;
using shardshot::rig::GameProcess;

namespace {

TEST(GunCarouselRun, TheBotSwitchesToTheGunItHasJustUnlocked) {
  // The bot declines the win screens' offers, which would lend it a gun or a bonus level.
  GameProcess run("gun-carousel", {"--autoplay", "--levels", "2", "--seed", "1", "--frames", "30000", "--bot-settings",
                              (GameProcess::DirOf("gun-carousel") / "no-ads.json").string()});
  std::ofstream(run.Dir() / "no-ads.json") << R"({"watchAds": false})";
  {
    // One level won already, the Shotgun nine tenths of the way.
    shardshot::PrefsStore prefs(run.Store().string());
    prefs.SetInt("HideShop", 1);
    prefs.SetInt("RateScreen", 1);
    prefs.SetInt("Level", 1);
    prefs.SetInt("FakeLevel", 1);
    prefs.SetFloat("GunPopup", 0.9f);
  }
  ASSERT_EQ(run.RunToEnd(), 0) << run.Stderr();
  json report = run.Report();
  EXPECT_EQ(report["levelsWon"], 2);
  ASSERT_EQ(report["levels"].size(), 2u);
  EXPECT_EQ(report["levels"][0]["gun"], "Revolver") << "nothing but the default gun was owned";
  EXPECT_EQ(report["levels"][1]["gun"], "Shotgun") << "the gun unlocked by the first win";
  EXPECT_EQ(report["gunsUnlocked"], 1);
  EXPECT_EQ(report["gunsSelected"], 1);
  EXPECT_EQ(report["gunsTried"], 0) << "the bot borrows only when its settings say so";
  EXPECT_GE(report["bot"]["carouselDrags"].get<int>(), 1) << "the carousel was dragged, not set";
  shardshot::PrefsStore prefs(run.Store().string());
  EXPECT_FLOAT_EQ(report["storedGunPopup"].get<float>(), prefs.GetFloat("GunPopup"));
  EXPECT_FLOAT_EQ(prefs.GetFloat("GunPopup"), 1.25f) << "the Shotgun complete, the Rifle a quarter";
  EXPECT_EQ(prefs.GetInt("RewardedGun"), 0) << "the selected gun was for its level only";
}

TEST(GunCarouselRun, TheBotBorrowsTheLastGunOnOfferWhenToldTo) {
  GameProcess run("gun-carousel-try", {"--autoplay", "--levels", "1", "--seed", "1", "--frames", "30000", "--bot-settings",
                                       (GameProcess::DirOf("gun-carousel-try") / "bot.json").string()});
  std::ofstream(run.Dir() / "bot.json") << R"({"tryGuns": true})";
  {
    shardshot::PrefsStore prefs(run.Store().string());
    prefs.SetInt("HideShop", 1);
    prefs.SetInt("RateScreen", 1);
    prefs.SetInt("Level", 1);
    prefs.SetInt("FakeLevel", 1);
  }
  ASSERT_EQ(run.RunToEnd(), 0) << run.Stderr();
  json report = run.Report();
  EXPECT_EQ(report["levelsWon"], 1);
  ASSERT_EQ(report["levels"].size(), 1u);
  EXPECT_EQ(report["levels"][0]["gun"], "Rocket") << "the last gun marked for trying";
  EXPECT_EQ(report["gunsTried"], 1);
  EXPECT_EQ(report["gunsSelected"], 0);
  shardshot::PrefsStore prefs(run.Store().string());
  EXPECT_EQ(prefs.GetInt("RewardedGun"), 0) << "the borrowed gun went back after its level";
}

}  // namespace
