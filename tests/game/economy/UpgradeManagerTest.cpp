// Upgrade tracks: where levels are saved, prices, the cap, and the game values levels give,
// including the single-precision rounding the rewards were tuned with.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "game/economy/MoneyManager.h"
#include "game/economy/UpgradeManager.h"

using namespace shardshot;
using UpgradeType = UpgradeManager::UpgradeType;

namespace {

// Runs UpgradeManager on an in-memory store and checks the levels it saves, the prices it asks,
// the cap at level 19 and the game values it derives. Many tests write a level straight into the
// store under gun name, underscore and track name, and then ask the manager about it. The purchase
// tests go through Upgrade and MoneyManager instead and look at the result. Money and levels share
// the one store. The later tests cover saves that need care: levels stored under no gun name and
// levels outside 0 to 19.
constexpr UpgradeType kTracks[] = {UpgradeType::Damage, UpgradeType::Reload, UpgradeType::Earnings};
constexpr const char* kGun = "Pistol";

// The store is declared first so it outlives the engine, which flushes it when it shuts down.
class UpgradeTest : public testing::Test {
 protected:
  UpgradeTest() { engine.SetPrefs(&prefs); }
  // Goes past Upgrade, so a test can store levels that purchases would not reach, such as 25 or
  // -7.
  void SetLevel(const std::string& key, int level) { prefs.SetInt(key, level); }

  PrefsStore prefs{":memory:"};
  Engine engine;
};

TEST_F(UpgradeTest, EachGunHasThreeTracksSavedUnderItsNameAndTheTrackName) {
  const struct {
    UpgradeType type;
    const char* key;
  } cases[] = {{UpgradeType::Damage, "Pistol_Damage"},
               {UpgradeType::Reload, "Pistol_Reload"},
               {UpgradeType::Earnings, "Pistol_Earnings"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(UpgradeManager::GetUpgradeLevel(c.type, kGun), 0);
    UpgradeManager::Upgrade(c.type, kGun);
    UpgradeManager::Upgrade(c.type, kGun);
    EXPECT_EQ(prefs.GetInt(c.key, -1), 2);
    // Changes the store behind the manager's back: reading 7 next, after two upgrades had made it
    // 2, shows that the level comes from the store and not from a remembered value.
    SetLevel(c.key, 7);
    EXPECT_EQ(UpgradeManager::GetUpgradeLevel(c.type, kGun), 7);
  }
}

TEST_F(UpgradeTest, PricesRiseByFiftyPerLevel) {
  const struct {
    int level;
    int cost;
    const char* text;
  } cases[] = {{0, 50, "50$"}, {1, 100, "100$"}, {2, 150, "150$"}, {18, 950, "950$"}, {19, 1000, "1000$"}};
  for (UpgradeType type : kTracks)
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(type) << " level " << c.level);
      // The track name is looked up by the enum's number, so the names must stand in the order of
      // the enumerators. The price is 50 × (level + 1): level 18 costs 50 × 19 = 950.
      SetLevel(std::string(kGun) + "_" + EnumNames<UpgradeType>::names[static_cast<size_t>(type)], c.level);
      EXPECT_EQ(UpgradeManager::GetUpgradeCost(type, kGun), c.cost);
      EXPECT_EQ(UpgradeManager::GetUpgradeCostString(type, kGun), c.text);
    }
}

// MayUpgrade for every track: the price of the next level must be covered, and stored level 19
// is the top of every track whatever the balance.
struct MayCase {
  const char* name;
  // Written to the store as it is; 25 lies above the cap on purpose.
  int level;
  int money;
  bool may;
  // What MayUpgrade must report through its output argument. It tells a refusal at the cap from
  // one for lack of money, as both return false.
  bool maxLevel;
};
std::ostream& operator<<(std::ostream& os, const MayCase& c) { return os << c.name; }

class MayUpgrade : public UpgradeTest, public testing::WithParamInterface<std::tuple<UpgradeType, MayCase>> {};

TEST_P(MayUpgrade, NeedsThePriceBelowTheCap) {
  auto [type, c] = GetParam();
  SetLevel(std::string(kGun) + "_" + EnumNames<UpgradeType>::names[static_cast<size_t>(type)], c.level);
  // The store starts empty, so this makes the balance exactly c.money.
  MoneyManager::AddMoney(c.money);
  bool maxLevel = !c.maxLevel;  // must be written either way
  EXPECT_EQ(UpgradeManager::MayUpgrade(type, maxLevel, kGun), c.may);
  EXPECT_EQ(maxLevel, c.maxLevel);
  EXPECT_EQ(MoneyManager::GetMoney(), c.money);  // asking spends nothing
}

// Pairs each of the three tracks with each of the seven cases, which makes 21 tests.
INSTANTIATE_TEST_SUITE_P(
    Cases, MayUpgrade,
    testing::Combine(testing::ValuesIn(kTracks),
                     testing::Values(MayCase{"FreshAndBroke", 0, 0, false, false},
                                     MayCase{"FreshOneShort", 0, 49, false, false},
                                     MayCase{"FreshExactPrice", 0, 50, true, false},
                                     MayCase{"Level18OneShort", 18, 949, false, false},
                                     MayCase{"Level18ExactPrice", 18, 950, true, false},
                                     MayCase{"Level19Rich", 19, 1000000, false, true},
                                     MayCase{"BeyondTheCap", 25, 1000000, false, true})),
    [](const auto& i) {
      // GoogleTest needs a distinct name for each test, made of letters, digits and underscores.
      // The case name alone would occur three times, so the track comes first, as in
      // "Damage_FreshAndBroke".
      return std::string(EnumNames<UpgradeType>::names[static_cast<size_t>(std::get<0>(i.param))]) + "_" +
             std::get<1>(i.param).name;
    });

TEST_F(UpgradeTest, BuyingAWholeTrackAsTheHudDoesTakesNineteenPurchasesAnd9500) {
  // Exactly the sum of the prices from level 0 to 18: 50 × (1 + 2 + ... + 19) = 50 × 190 = 9500.
  MoneyManager::AddMoney(9500);
  int purchases = 0;
  bool maxLevel = false;
  while (UpgradeManager::MayUpgrade(UpgradeType::Reload, maxLevel, kGun)) {
    // The price has to be taken before the upgrade, which raises it: the first step costs 50 at
    // level 0, but 100 would be asked once level 1 is saved. The ASSERT ends the test at a refused
    // payment, so no level is given away.
    ASSERT_TRUE(MoneyManager::SubMoney(UpgradeManager::GetUpgradeCost(UpgradeType::Reload, kGun)));
    UpgradeManager::Upgrade(UpgradeType::Reload, kGun);
    ++purchases;
  }
  // The balance is 0 by now, so lack of money could have ended the loop as well; the flag shows
  // that it was the cap.
  EXPECT_TRUE(maxLevel);
  EXPECT_EQ(purchases, 19);
  EXPECT_EQ(UpgradeManager::GetUpgradeLevel(UpgradeType::Reload, kGun), 19);
  EXPECT_EQ(MoneyManager::GetMoney(), 0);
}

TEST_F(UpgradeTest, UpgradingOneGunLeavesOtherGunsAndTracksAlone) {
  for (int i = 0; i < 3; ++i) UpgradeManager::Upgrade(UpgradeType::Damage, "Pistol");
  UpgradeManager::Upgrade(UpgradeType::Earnings, "Shotgun");
  // Three levels give 30 + 3 × 5 = 45 and a next price of 50 × 4 = 200. The Shotgun, upgraded in
  // earnings alone, keeps the damage and the price of level 0.
  EXPECT_EQ(UpgradeManager::GetDamage("Pistol"), 45);
  EXPECT_EQ(UpgradeManager::GetUpgradeCost(UpgradeType::Damage, "Pistol"), 200);
  EXPECT_EQ(UpgradeManager::GetDamage("Shotgun"), 30);
  EXPECT_EQ(UpgradeManager::GetUpgradeCost(UpgradeType::Damage, "Shotgun"), 50);
  EXPECT_EQ(UpgradeManager::GetReloadCoefficient("Pistol"), 1.0f);
  EXPECT_EQ(UpgradeManager::GetEarningsCoefficient("Pistol"), 1.0f);
  EXPECT_EQ(UpgradeManager::GetEarningsCoefficient("Shotgun"), 1.1f);
}

TEST_F(UpgradeTest, DamageIsThirtyPlusFivePerLevel) {
  const std::pair<int, int> cases[] = {{0, 30}, {1, 35}, {10, 80}, {19, 125}};
  for (auto [level, damage] : cases) {
    SetLevel("Pistol_Damage", level);
    EXPECT_EQ(UpgradeManager::GetDamage(kGun), damage) << "level " << level;
  }
}

// Exact single-precision values: the product level × step is rounded to float before 1 is added.
// The rows marked "rounded" come out one unit lower when the sum is fused or done in double.
// Reward and collect are what the level reward (× 50) and the win screen (× 100) pay from the
// earnings coefficient, truncated in single precision.
struct CoefficientCase {
  int level;
  // The bit pattern of the expected float, so that a difference in the last bit counts.
  uint32_t reloadBits;
  uint32_t earningsBits;
  int reward;
  int collect;
};

TEST_F(UpgradeTest, CoefficientsAreComputedInSinglePrecision) {
  const CoefficientCase cases[] = {
      {0, 0x3f800000, 0x3f800000, 50, 100},    // 1, 1
      {1, 0x3f866666, 0x3f8ccccd, 55, 110},    // 1.05, 1.1
      {9, 0x3fb9999a, 0x3ff33334, 95, 190},    // earnings rounded
      {11, 0x3fc66666, 0x40066666, 104, 209},  // 2.0999999: 104 and 209, not 105 and 210
      {12, 0x3fcccccd, 0x400ccccd, 110, 220},
      {13, 0x3fd33334, 0x40133334, 115, 230},  // both rounded
      {18, 0x3ff33334, 0x40333334, 140, 280},  // both rounded
      {19, 0x3ff9999a, 0x4039999a, 145, 290},  // 1.95, 2.9
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    SetLevel("Pistol_Reload", c.level);
    SetLevel("Pistol_Earnings", c.level);
    float reload = UpgradeManager::GetReloadCoefficient(kGun);
    float earnings = UpgradeManager::GetEarningsCoefficient(kGun);
    // Comparing bits is stricter than EXPECT_FLOAT_EQ, which accepts values up to four units apart
    // and would miss the one-unit difference looked for here. The decimal value is printed to make
    // a failure readable.
    EXPECT_EQ(std::bit_cast<uint32_t>(reload), c.reloadBits) << reload;
    EXPECT_EQ(std::bit_cast<uint32_t>(earnings), c.earningsBits) << earnings;
    // The f suffix keeps the product in single precision. The fraction is cut off, not rounded, so
    // a product just below 105 pays 104.
    EXPECT_EQ(static_cast<int>(std::trunc(earnings * 50.0f)), c.reward);
    EXPECT_EQ(static_cast<int>(std::trunc(earnings * 100.0f)), c.collect);
  }
}

TEST_F(UpgradeTest, ATypeThatIsNoTrackIsAnOutOfRangeErrorNamingIt) {
  // Enough for a first level, so a refusal cannot be put down to lack of money.
  MoneyManager::AddMoney(1000);
  const auto bogus = static_cast<UpgradeType>(3);
  bool maxLevel = false;
  // EXPECT_THROW would check the type alone; the catch is needed to look at the message as well.
  // If nothing is thrown, FAIL records it and leaves the test.
  try {
    UpgradeManager::MayUpgrade(bogus, maxLevel, kGun);
    FAIL() << "MayUpgrade accepted a type that is no track";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("upgradeType"), std::string::npos) << e.what();
  }
  EXPECT_THROW(UpgradeManager::Upgrade(bogus, kGun), std::out_of_range);
  EXPECT_THROW(UpgradeManager::GetUpgradeLevel(static_cast<UpgradeType>(-1), kGun), std::out_of_range);
  // The refused upgrade must not have saved a level under the type's number.
  EXPECT_FALSE(prefs.HasKey("Pistol_3"));
}

TEST_F(UpgradeTest, ResetAllClearsEveryKindOfProgress) {
  MoneyManager::AddMoney(300);
  UpgradeManager::Upgrade(UpgradeType::Damage, kGun);
  prefs.SetInt("Key", 4);
  // A float beside the whole numbers, so the reset is checked for both kinds of stored value.
  prefs.SetFloat("GunPopup", 1.5f);
  UpgradeManager::ResetAll();
  EXPECT_EQ(MoneyManager::GetMoney(), 0);
  EXPECT_EQ(UpgradeManager::GetUpgradeLevel(UpgradeType::Damage, kGun), 0);
  EXPECT_FALSE(prefs.HasKey("Key"));
  EXPECT_FALSE(prefs.HasKey("GunPopup"));
}

// Older builds sold upgrades before the gun was known and saved them under an empty gun name.
struct OrphanCase {
  const char* name;
  std::map<std::string, int> before;  // the store as found
  std::map<std::string, int> after;   // every upgrade key afterwards; an orphan key is gone
  // The number of orphan keys handled, which is also the number of log lines expected. An orphan
  // counts even when the gun's own level is higher and stays.
  int mended;
};

class MendOrphans : public UpgradeTest, public testing::WithParamInterface<OrphanCase> {};

TEST_P(MendOrphans, CarriesEachOrphanOverOnceTheHigherLevelWinning) {
  const OrphanCase& c = GetParam();
  for (const auto& [key, level] : c.before) SetLevel(key, level);
  LogCapture log;

  EXPECT_EQ(UpgradeManager::MendOrphanTracks(kGun), c.mended);
  // Checks these keys for presence as well as value, so an orphan key that is left behind or a key
  // that is wrongly created fails the case.
  for (const char* key : {"_Damage", "_Reload", "_Earnings", "Pistol_Damage", "Pistol_Reload", "Pistol_Earnings",
                          "Rifle_Damage"}) {
    SCOPED_TRACE(key);
    const auto expected = c.after.find(key);
    EXPECT_EQ(prefs.HasKey(key), expected != c.after.end());
    if (expected != c.after.end()) {
      EXPECT_EQ(prefs.GetInt(key, -1), expected->second);
    }
  }
  EXPECT_EQ(log.Count("was saved under no gun name"), c.mended) << "one line per mended key";
  for (const auto& [key, level] : c.before) {
    // Keys with a gun name before the underscore are not mended, so no line is expected for them.
    if (!key.starts_with('_')) continue;
    EXPECT_TRUE(log.Contains("\"" + key + "\" = " + std::to_string(level))) << key << " is named with its level";
    EXPECT_TRUE(log.Contains("\"Pistol" + key + "\"")) << "and where it went";
  }

  // Once: a second pass finds nothing and changes nothing.
  log.Clear();
  EXPECT_EQ(UpgradeManager::MendOrphanTracks(kGun), 0);
  EXPECT_EQ(log.Lines().size(), 0u);
  for (const auto& [key, level] : c.after) EXPECT_EQ(prefs.GetInt(key, -1), level) << key;
}

// In AllThreeTracks the orphan damage 10 becomes the gun's, the orphan reload 3 loses to the saved
// 5, and earnings 1 is carried over; all three count as mended. The Rifle's level stays as it was,
// since the orphans go to the gun that is passed in.
INSTANTIATE_TEST_SUITE_P(
    Cases, MendOrphans,
    testing::Values(
        OrphanCase{"None", {{"Pistol_Damage", 3}, {"Rifle_Damage", 2}}, {{"Pistol_Damage", 3}, {"Rifle_Damage", 2}}, 0},
        OrphanCase{"LowerThanTheGuns", {{"_Damage", 2}, {"Pistol_Damage", 5}}, {{"Pistol_Damage", 5}}, 1},
        OrphanCase{"HigherThanTheGuns", {{"_Damage", 10}, {"Pistol_Damage", 4}, {"Rifle_Damage", 1}},
                   {{"Pistol_Damage", 10}, {"Rifle_Damage", 1}}, 1},
        OrphanCase{"AllThreeTracks",
                   {{"_Damage", 10}, {"_Reload", 3}, {"_Earnings", 1}, {"Pistol_Reload", 5}},
                   {{"Pistol_Damage", 10}, {"Pistol_Reload", 5}, {"Pistol_Earnings", 1}}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST_F(UpgradeTest, OutOfRangeSavedLevelsArePlayedWithinTheTrackAndKept) {
  const struct {
    int stored;
    int level;
  } cases[] = {{999, 19}, {20, 19}, {-1, 0}, {-7, 0}, {std::numeric_limits<int>::min(), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // A new capture for each row, so the count below does not include lines from earlier rows.
    LogCapture log;
    SetLevel("Pistol_Damage", c.stored);
    EXPECT_EQ(UpgradeManager::GetUpgradeLevel(UpgradeType::Damage, kGun), c.level);
    // Uses the limited level: a stored 999 gives 30 + 5 × 19 = 125. This is a second read of the
    // same value between the two level reads, so the single log line below has to hold across all
    // three.
    EXPECT_EQ(UpgradeManager::GetDamage(kGun), 30 + 5 * c.level);
    EXPECT_EQ(UpgradeManager::GetUpgradeLevel(UpgradeType::Damage, kGun), c.level);
    EXPECT_EQ(log.Count(fmt::format("\"Pistol_Damage\" is {}, outside the upgrade levels 0 to 19", c.stored)), 1)
        << "said once";
    EXPECT_EQ(prefs.GetInt("Pistol_Damage"), c.stored) << "the saved value is not overwritten by reading it";
  }
  // Stored as -7 but played as level 0, so one purchase must save 1 and not -6.
  SetLevel("Pistol_Reload", -7);
  UpgradeManager::Upgrade(UpgradeType::Reload, kGun);
  EXPECT_EQ(prefs.GetInt("Pistol_Reload"), 1) << "a purchase builds on the level the player was shown";
}
