// The pre-game shop on a real level: upgrades bought before the start belong to the gun the
// level then equips (the starter gun, the saved gun or a lent one), its cards show that gun's
// levels and prices, the level starts with the gun dealing the bought damage, and levels saved
// under no gun name by older builds are carried over to the starter gun when the shop opens.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/anim/AnimController.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/economy/MoneyManager.h"
#include "game/economy/UpgradeManager.h"
#include "game/player/GunSystem.h"
#include "game/player/GunUc.h"
#include "game/player/StartButtonUc.h"
#include "tests/game/screens/HubRig.h"

using namespace shardshot;

namespace {

using Track = UpgradeManager::UpgradeType;

class PreGameShop : public HubRig {
 protected:
  PreGameShop() { ads->rewardedReady = false; }  // the cards stay in money mode

  EmitterUc::UpgradeButton& Card(Track track) {
    for (auto& card : hub->upgradeButtons)
      if (card.upgradeType == track) return card;
    throw std::logic_error("the HUD has no card for the track");
  }
  std::string LevelLabel(Track track) { return Card(track).levelText->GetText(); }
  std::string CostLabel(Track track) { return Card(track).costText->GetText(); }

  // Touches the 3D start button as a player does: with the starter gun the touch starts the
  // level; with another gun in hand the lift shoots the button.
  void TouchStartButton() {
    StartButtonUc* button = engine->FindObjectOfType<StartButtonUc>();
    ASSERT_NE(button, nullptr);
    if (GunUc* gun = engine->FindObjectOfType<GunUc>()) {
      ASSERT_TRUE(StepUntil([&] { return gun->animator->IsInState("Ready"); })) << "the gun comes up";
    }
    const Vec2 onScreen(Camera::Main()->WorldToScreenPoint(button->GetTransform().Position()));
    finger->Press(onScreen);
    finger->Wait(4);
    finger->Release(onScreen);
    ASSERT_TRUE(StepUntil([&] { return Guns().GameStarted(); })) << "the tap on the button starts play";
  }
};

struct ShopCase {
  const char* name;
  std::optional<int> savedGun;   // "Gun"
  std::optional<int> lentGun;    // "RewardedGun"
  const char* gunName;           // the gun the level equips
  int levelBefore;               // that gun's Damage level before the shop
  const char* labelsBefore[2];   // the Damage card's level and price when the shop opens
  const char* labelsAfter[2];    // after two purchases
};

void PrintTo(const ShopCase& c, std::ostream* os) { *os << c.name; }

class PreGameShopCases : public PreGameShop, public ::testing::WithParamInterface<ShopCase> {};

TEST_P(PreGameShopCases, TwoUpgradesBoughtBeforeTheStartBelongToTheGunTheLevelEquips) {
  const ShopCase& c = GetParam();
  if (c.savedGun) prefs.SetInt("Gun", *c.savedGun);
  if (c.lentGun) prefs.SetInt("RewardedGun", *c.lentGun);
  const std::string key = std::string(c.gunName) + "_Damage";
  prefs.SetInt(key, c.levelBefore);
  prefs.SetInt("Queue_Damage", 7);  // another gun's track, never shown here
  MoneyManager::AddMoney(1000);
  StartHub();

  EXPECT_EQ(LevelLabel(Track::Damage), c.labelsBefore[0]);
  EXPECT_EQ(CostLabel(Track::Damage), c.labelsBefore[1]);
  const int firstCost = UpgradeManager::GetUpgradeCost(Track::Damage, c.gunName);
  Card(Track::Damage).button->Click();
  Card(Track::Damage).button->Click();
  EXPECT_EQ(MoneyManager::GetMoney(), 1000 - firstCost - (firstCost + UpgradeManager::AddCost));
  EXPECT_EQ(LevelLabel(Track::Damage), c.labelsAfter[0]);
  EXPECT_EQ(CostLabel(Track::Damage), c.labelsAfter[1]);

  TouchStartButton();
  Step(2);
  EXPECT_EQ(Guns().CurrentGun().gunName, c.gunName);
  EXPECT_EQ(prefs.GetInt(key, -1), c.levelBefore + 2);
  EXPECT_EQ(UpgradeManager::GetDamage(Guns().CurrentGun().gunName), 30 + 5 * (c.levelBefore + 2))
      << "the equipped gun deals the damage bought";
  for (const char* orphan : {"_Damage", "_Reload", "_Earnings"}) EXPECT_FALSE(prefs.HasKey(orphan)) << orphan;
  EXPECT_EQ(prefs.GetInt("Queue_Damage"), 7);
  EXPECT_EQ(LevelLabel(Track::Damage), c.labelsAfter[0]) << "the cards still show the equipped gun";
  EXPECT_EQ(prefs.GetInt("RewardedGun"), 0) << "a lent gun is for this level only";
}

INSTANTIATE_TEST_SUITE_P(
    Guns, PreGameShopCases,
    ::testing::Values(ShopCase{"StarterGun", std::nullopt, std::nullopt, "Single", 0, {"LEVEL 1", "50$"}, {"LEVEL 3", "150$"}},
                      ShopCase{"SavedGun", 3, std::nullopt, "Shotgun", 1, {"LEVEL 2", "100$"}, {"LEVEL 4", "200$"}},
                      ShopCase{"LentGunOverTheSavedOne", 3, 4, "Five", 0, {"LEVEL 1", "50$"}, {"LEVEL 3", "150$"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreGameShop, LevelsSavedUnderNoGunNameGoToTheStarterGunWhenTheShopOpens) {
  prefs.SetInt("_Damage", 10);
  prefs.SetInt("_Earnings", 2);
  prefs.SetInt("Single_Earnings", 5);
  prefs.SetInt("Gun", 3);  // the shop sells the saved gun's upgrades; the orphans were the starter's
  StartHub();

  EXPECT_EQ(prefs.GetInt("Single_Damage"), 10);
  EXPECT_EQ(prefs.GetInt("Single_Earnings"), 5) << "the higher level wins";
  EXPECT_FALSE(prefs.HasKey("_Damage"));
  EXPECT_FALSE(prefs.HasKey("_Earnings"));
  EXPECT_FALSE(prefs.HasKey("Shotgun_Damage"));
  EXPECT_EQ(log.Count("was saved under no gun name"), 2);
  EXPECT_EQ(LevelLabel(Track::Damage), "LEVEL 1") << "the saved gun's own level";

  prefs.DeleteKey("Gun");
  StartHub();  // the next level finds nothing left to mend
  EXPECT_EQ(log.Count("was saved under no gun name"), 2);
  EXPECT_EQ(LevelLabel(Track::Damage), "LEVEL 11");
  EXPECT_EQ(CostLabel(Track::Damage), "550$");
}

}  // namespace
