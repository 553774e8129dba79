// The gun for the next spawn: a choice made for one level wins over the saved gun.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/PrefsStore.h"
#include "game/economy/GunManager.h"

using namespace shardshot;

namespace {

// The store is declared first so it outlives the engine, which flushes it when it shuts down.
class GunTest : public testing::Test {
 protected:
  GunTest() { engine.SetPrefs(&prefs); }

  PrefsStore prefs{":memory:"};
  Engine engine;
};

TEST_F(GunTest, TheChosenGunWinsOverTheSavedOneUnlessItIsZero) {
  const struct {
    std::optional<int> saved;
    std::optional<int> rewarded;
    int index;
  } cases[] = {
      {std::nullopt, std::nullopt, 0},  // fresh install
      {std::nullopt, 3, 3},
      {2, std::nullopt, 2},
      {2, 0, 2},  // 0 is no choice
      {2, 5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "saved " << c.saved.value_or(-1) << ", rewarded " << c.rewarded.value_or(-1));
    prefs.DeleteAll();
    if (c.saved) prefs.SetInt("Gun", *c.saved);
    if (c.rewarded) prefs.SetInt("RewardedGun", *c.rewarded);
    EXPECT_EQ(GunManager::GetGunIndex(), c.index);
    EXPECT_EQ(GunManager::GetLastGunIndex(), c.index);
  }
}

TEST_F(GunTest, AChoiceLastsUntilTheGunIsSpawned) {
  GunManager::SetRewardedGun(4);
  EXPECT_EQ(prefs.GetInt("RewardedGun", -1), 4);
  EXPECT_EQ(GunManager::GetGunIndex(), 4);
  EXPECT_EQ(GunManager::GetGunIndex(), 4);  // reading does not use it up
  GunManager::ClearRewardedWeapon();
  EXPECT_EQ(prefs.GetInt("RewardedGun", -1), 0);
  EXPECT_EQ(GunManager::GetGunIndex(), 0);
  EXPECT_FALSE(prefs.HasKey("Gun"));  // the saved gun is never written
}

TEST_F(GunTest, TheLastIndexIsWhatWasLastReadNotWhatIsStoredNow) {
  GunManager::SetRewardedGun(6);
  EXPECT_EQ(GunManager::GetGunIndex(), 6);
  GunManager::ClearRewardedWeapon();
  EXPECT_EQ(GunManager::GetLastGunIndex(), 6);
  GunManager::GetGunIndex();
  EXPECT_EQ(GunManager::GetLastGunIndex(), 0);
}

// The shop sells the upgrades of the gun the next spawn equips.
TEST_F(GunTest, TheComingGunIsTheChosenEntryElseTheDefaultGun) {
  ShootData data;
  for (const char* name : {"Starter", "Second", "Third"}) {
    ShootData::GunStruct gun;
    gun.gunName = name;
    data.guns.push_back(gun);
  }
  data.defaultGun = 1;
  const struct {
    int saved;
    int rewarded;
    const char* gun;
  } cases[] = {
      {0, 0, "Starter"},  // nothing chosen: entry 0, as the gun system spawns it
      {2, 0, "Third"},
      {2, 1, "Second"},
      {7, 0, "Second"},   // no such entry: the default gun
      {-1, 0, "Second"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "saved " << c.saved << ", rewarded " << c.rewarded);
    prefs.SetInt("Gun", c.saved);
    prefs.SetInt("RewardedGun", c.rewarded);
    const ShootData::GunStruct* gun = GunManager::GetComingGun(data);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->gunName, c.gun);
  }
  EXPECT_EQ(GunManager::GetComingGun(ShootData{}), nullptr) << "no guns at all";
}

}  // namespace
