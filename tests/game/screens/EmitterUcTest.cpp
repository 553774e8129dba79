/*
 * Checks the hub screen's own logic: the payout of a win, the three upgrade buttons, the tutorial
 * hint, bomb throwing and the gun unlock progress behind the win screen. Most cases prepare stored
 * state first (money, upgrade levels, preferences), then start the hub, call it directly or click
 * its buttons, and read back both the widgets and the stored values. Upgrades are kept per gun, so
 * a test that raises levels must also give the hub the same gun name. The advertisement double
 * completes or closes only when told to, which lets a test look at the state in between.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/MoneyManager.h"
#include "game/economy/UpgradeManager.h"
#include "game/economy/BonusManager.h"
#include "game/economy/FragmentCounter.h"
#include "game/level/LevelManager.h"
#include "game/props/BombManager.h"
#include "game/screens/GunPopupManager.h"
#include "game/screens/WinScreenUc.h"
#include "tests/game/screens/HubRig.h"

namespace shardshot {
namespace {

using Track = UpgradeManager::UpgradeType;
constexpr const char* kGun = "HubGun";

// Raises a track of the test gun one level at a time. The button cases rely on this leaving the
// money alone: 950 is added before 37 raises, and must still cover a cost of 950 afterwards.
void Raise(Track track, int levels) {
  for (int i = 0; i < levels; ++i) UpgradeManager::Upgrade(track, kGun);
}

// ---- Level-complete sequence -------------------------------------------------------------

struct RewardCase {
  // The reward is 50 times the earnings coefficient times the bonus, cut to a whole number. The
  // coefficient grows by 0.1 per level: level 3 gives 1.3, and with bonus 2 that makes 1.3 × 50 ×
  // 2 = 130.
  int earningsLevel;
  int bonus;
  int reward;
  const char* shown;
};

class CompleteRewardTest : public HubRig, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(CompleteRewardTest, PaysOnceAdvancesOnceAndOpensTheWinScreen) {
  const RewardCase c = GetParam();
  Raise(Track::Earnings, c.earningsLevel);
  StartHub();
  // Without this the hub would not look up the earnings level that was raised for this gun.
  hub->SetGunName(kGun);
  BonusManager::SetBonus(c.bonus);
  // One fragment is added so that the zero checked below proves a reset, not just an untouched
  // counter.
  FragmentCounter::AddFragment();
  const int money = MoneyManager::GetMoney();
  // The stored level is an index from 0 and the reported number counts from 1, so level + 1 is
  // both the new stored index and the number of the level just won.
  const int level = prefs.GetInt(LevelManager::LevelKey);

  hub->ActivateCompleteScreen();
  hub->ActivateCompleteScreen();  // a second report of the same win does nothing
  Step();

  EXPECT_EQ(MoneyManager::GetMoney() - money, c.reward);
  EXPECT_EQ(hub->addMoneyText->GetText(), c.shown);
  EXPECT_EQ(prefs.GetInt(LevelManager::LevelKey), level + 1);
  EXPECT_EQ(log.Count("SEND EVENT: Complete level " + std::to_string(level + 1)), 1);
  EXPECT_EQ(ads->interstitialShown, 0) << "the first win goes straight to the complete screen";
  EXPECT_EQ(prefs.GetInt("RateScreen"), 1);
  EXPECT_EQ(prefs.GetInt("HideShop"), 1);
  EXPECT_EQ(BonusManager::GetBonusMultiply(), 1) << "the finale multiplier is consumed";
  EXPECT_EQ(FragmentCounter::GetFragments(), 0);
  ASSERT_TRUE(Shown(hub->completeParent));
  // The win screen computes its own amount from the gun it was given.
  EXPECT_EQ(hub->completeParent->GetComponent<WinScreenUc>()->AddMoney(),
            static_cast<int>(UpgradeManager::GetEarningsCoefficient(kGun) * 100.0f));
}

INSTANTIATE_TEST_SUITE_P(Rewards, CompleteRewardTest,
                         ::testing::Values(RewardCase{0, 1, 50, "50$"}, RewardCase{3, 2, 130, "130$"},
                                           RewardCase{11, 1, 104, "104$"},  // 2.1f × 50 falls just short of 105
                                           RewardCase{12, 1, 110, "110$"}));

TEST_F(HubRig, EveryWinAfterTheFirstWaitsForAnInterstitial) {
  // A stored value of 1 marks the first win as already past, which is what sends this win through
  // the interstitial.
  prefs.SetInt("RateScreen", 1);
  StartHub();
  const int money = MoneyManager::GetMoney();

  hub->ActivateCompleteScreen();
  Step();
  EXPECT_EQ(ads->interstitialShown, 1);
  EXPECT_EQ(MoneyManager::GetMoney(), money) << "nothing is paid while the interstitial shows";
  EXPECT_FALSE(Shown(hub->completeParent));

  // The payout is held until the interstitial closes; only then does the money arrive and the
  // complete screen open.
  ads->CloseInterstitial();
  Step();
  EXPECT_EQ(MoneyManager::GetMoney() - money, 50);
  EXPECT_TRUE(Shown(hub->completeParent));
  // The win has already been paid, so another report must not start a second interstitial.
  hub->ActivateCompleteScreen();
  EXPECT_EQ(ads->interstitialShown, 1);
}

// ---- Upgrade buttons ---------------------------------------------------------------------

// How one button is drawn.
struct Drawn {
  // Also expected of the upgrade icon's image, which is enabled exactly when the button can be
  // pressed.
  bool interactable;
  bool forAd;
  // Empty both in advertisement mode and at the maximum level. A button that is blocked only for
  // lack of money still shows its price.
  const char* cost;
  // Shown as the stored level plus one, so 0 reads "LEVEL 1" and 18 reads "LEVEL 19"; a stored 19
  // is the maximum and reads "LEVEL MAX".
  const char* level;
};

struct UpgradeCase {
  const char* name;
  int money;
  std::array<int, 3> levels;  // Damage, Reload, Earnings
  bool adReady;
  std::array<Drawn, 3> buttons;
};

class UpgradeButtonsTest : public HubRig, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(UpgradeButtonsTest, DrawsEachTrackInMoneyOrAdMode) {
  const UpgradeCase c = GetParam();
  MoneyManager::AddMoney(c.money);
  Raise(Track::Damage, c.levels[0]);
  Raise(Track::Reload, c.levels[1]);
  Raise(Track::Earnings, c.levels[2]);
  ads->rewardedReady = c.adReady;
  StartHub();
  hub->SetGunName(kGun);
  hub->RefreshUpgradeButtons(false);

  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const EmitterUc::UpgradeButton& b = hub->upgradeButtons[i];
    EXPECT_EQ(b.button->Interactable(), c.buttons[i].interactable);
    EXPECT_EQ(b.upgradeIcon->GetComponent<Image>()->Enabled(), c.buttons[i].interactable);
    EXPECT_EQ(b.adsIcon->Enabled(), c.buttons[i].forAd);
    EXPECT_EQ(b.costText->GetText(), c.buttons[i].cost);
    EXPECT_EQ(b.levelText->GetText(), c.buttons[i].level);
  }
}

// A level costs 50 × (stored level + 1). In the first case 950 exactly meets the 50 × 19 of the
// second track, so equal money is enough. In the second case the costs are 50, 550 and 100 against
// 100 in hand: the first track stays in money mode, the second cannot be paid, and the third goes
// to advertisement mode although 100 would cover it. A maxed track takes no part in this and stays
// blocked even with an advertisement ready.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeButtonsTest,
    ::testing::Values(
        UpgradeCase{"MaxedAndNearlyMaxed", 950, {19, 18, 0}, false,
                    {Drawn{false, false, "", "LEVEL MAX"}, Drawn{true, false, "950$", "LEVEL 19"},
                     Drawn{true, false, "50$", "LEVEL 1"}}},
        // Money for the first and third track only: the unaffordable second turns the rest to ads.
        UpgradeCase{"SecondUnaffordable", 100, {0, 10, 1}, true,
                    {Drawn{true, false, "50$", "LEVEL 1"}, Drawn{true, true, "", "LEVEL 11"},
                     Drawn{true, true, "", "LEVEL 2"}}},
        UpgradeCase{"NoMoneyAdReady", 0, {0, 0, 0}, true,
                    {Drawn{true, true, "", "LEVEL 1"}, Drawn{true, true, "", "LEVEL 1"},
                     Drawn{true, true, "", "LEVEL 1"}}},
        UpgradeCase{"NoMoneyNoAd", 0, {0, 0, 0}, false,
                    {Drawn{false, false, "50$", "LEVEL 1"}, Drawn{false, false, "50$", "LEVEL 1"},
                     Drawn{false, false, "50$", "LEVEL 1"}}},
        UpgradeCase{"MaxedStaysOutOfAdMode", 0, {0, 19, 0}, true,
                    {Drawn{true, true, "", "LEVEL 1"}, Drawn{false, false, "", "LEVEL MAX"},
                     Drawn{true, true, "", "LEVEL 1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The switch comes from the number of purchases, not from a lack of money: after paying 50 and 100
// the player still has 850, and the next level would cost only 150.
TEST_F(HubRig, TwoMoneyPurchasesTurnTheNextUpgradeIntoAnAdvertisement) {
  MoneyManager::AddMoney(1000);
  StartHub();
  hub->SetGunName(kGun);
  hub->RefreshUpgradeButtons(false);
  Button& damage = *hub->upgradeButtons[0].button;

  damage.Click();
  EXPECT_EQ(MoneyManager::GetMoney(), 950);
  EXPECT_FALSE(hub->upgradeButtons[0].adsIcon->Enabled()) << "one purchase: still money mode";
  damage.Click();
  EXPECT_EQ(MoneyManager::GetMoney(), 850);
  EXPECT_EQ(UpgradeManager::GetUpgradeLevel(Track::Damage, kGun), 2);
  for (const auto& b : hub->upgradeButtons) {
    EXPECT_TRUE(b.adsIcon->Enabled());
    EXPECT_EQ(b.costText->GetText(), "");
  }

  damage.Click();
  EXPECT_EQ(ads->rewardedShown, 1);
  EXPECT_EQ(UpgradeManager::GetUpgradeLevel(Track::Damage, kGun), 2) << "nothing before the ad completes";
  ads->FinishRewarded();
  // The completed advertisement raises the level to 3 and sets the purchase count back to 0, so
  // the buttons return to money mode at 50 × 4 = 200.
  Step();
  EXPECT_EQ(UpgradeManager::GetUpgradeLevel(Track::Damage, kGun), 3);
  EXPECT_EQ(MoneyManager::GetMoney(), 850) << "the advertisement pays for it";
  EXPECT_EQ(hub->_upgradeCount, 0);
  EXPECT_FALSE(hub->upgradeButtons[0].adsIcon->Enabled()) << "money purchases are offered again";
  EXPECT_EQ(hub->upgradeButtons[0].costText->GetText(), "200$");

  damage.Click();
  EXPECT_EQ(MoneyManager::GetMoney(), 650);
  EXPECT_EQ(ads->rewardedShown, 1);
}

// Uses the levels and money of the SecondUnaffordable case, so the first button is in money mode
// and the other two are in advertisement mode.
TEST_F(HubRig, AFailedAdvertisementLeavesOnlyTheAdButtonsUsable) {
  MoneyManager::AddMoney(100);
  Raise(Track::Reload, 10);
  Raise(Track::Earnings, 1);
  StartHub();
  hub->SetGunName(kGun);
  hub->RefreshUpgradeButtons(false);

  // This track costs 550 with 100 in hand, so the click can only start an advertisement.
  hub->upgradeButtons[1].button->Click();
  ads->CloseRewarded();
  Step();

  EXPECT_EQ(UpgradeManager::GetUpgradeLevel(Track::Reload, kGun), 10);
  // Blocked although 100 would still pay its cost of 50: the failure shuts money purchases and
  // leaves the advertisement buttons open for another try.
  EXPECT_FALSE(hub->upgradeButtons[0].button->Interactable()) << "the money button is blocked";
  EXPECT_TRUE(hub->upgradeButtons[1].button->Interactable());
  EXPECT_TRUE(hub->upgradeButtons[2].button->Interactable());
  EXPECT_EQ(MoneyManager::GetMoney(), 100);
}

// ---- Tutorial hint -----------------------------------------------------------------------

struct TutorialCase {
  // The count stored before this level start. Starting adds one, and the hint shows while the new
  // count is at most 3: a stored 2 becomes 3 and shows it, a stored 3 becomes 4 and does not.
  int before;
  int after;
  bool shown;
};

class TutorialTest : public HubRig, public ::testing::WithParamInterface<TutorialCase> {};

TEST_P(TutorialTest, CountsLevelStartsAndShowsTheHintInTheFirstThree) {
  const TutorialCase c = GetParam();
  prefs.SetInt("Tutorial", c.before);
  StartHub();
  hub->HideShopInterface();
  EXPECT_EQ(prefs.GetInt("Tutorial"), c.after);
  EXPECT_EQ(Shown(hub->tutorialPanel), c.shown);
  EXPECT_EQ(hub->_hasTutorial, c.shown);
  EXPECT_FALSE(Shown(hub->shopInterface));
  EXPECT_TRUE(Shown(hub->bomb));
}

INSTANTIATE_TEST_SUITE_P(Starts, TutorialTest,
                         ::testing::Values(TutorialCase{0, 1, true}, TutorialCase{2, 3, true},
                                           TutorialCase{3, 4, false}, TutorialCase{7, 8, false}));

TEST_F(HubRig, TheHintStepsAsideWhileTheFingerIsDownAndWhilePanelsShow) {
  StartHub();
  hub->HideShopInterface();
  ASSERT_TRUE(Shown(hub->tutorialPanel));

  finger->Press(ScreenCentre());
  Step();
  EXPECT_FALSE(Shown(hub->tutorialPanel));
  hub->achievementPanel->SetActive(true);
  finger->Release();
  // Many frames pass after the release, so the hint has had time to come back and only the open
  // panel can be keeping it away.
  Step(90);
  EXPECT_FALSE(Shown(hub->tutorialPanel)) << "a panel on screen holds the hint back";
  hub->achievementPanel->SetActive(false);
  Step(2);
  EXPECT_TRUE(Shown(hub->tutorialPanel));

  // Called while the hint is visible. The tap that follows is the same press and release that
  // brought it back before, and now it must not.
  hub->HideTutorial();
  finger->Tap(ScreenCentre());
  Step(90);
  EXPECT_FALSE(Shown(hub->tutorialPanel)) << "a hidden hint stays hidden for the level";
}

// ---- Bombs -------------------------------------------------------------------------------

TEST_F(HubRig, TheBombButtonThrowsOnlyWhileBombsAreLeft) {
  // Starts from no bombs, so the single bomb added later is also the last one and its throw must
  // hide the button again.
  BombManager::Initialize(0);
  StartHub();
  // The throw takes its direction from this camera, which the checks at the end compare with the
  // bomb's velocity.
  hub->playerCamera = Startup().mainCamera->Object().GetTransformRef();
  hub->HideShopInterface();
  EXPECT_EQ(hub->bombText->GetText(), "0");
  EXPECT_FALSE(hub->bombButton->Object().ActiveSelf());

  // Calls the method directly because the button is hidden at zero; the throw itself has to refuse
  // as well.
  hub->ThrowBomb();  // no bombs: nothing happens
  EXPECT_EQ(engine->Find("ThrownBomb"), nullptr);

  BombManager::AddBomb(1);
  hub->RefreshBombCount();
  EXPECT_TRUE(hub->bombButton->Object().ActiveSelf());
  hub->bombButton->Click();
  EXPECT_EQ(BombManager::GetBombAmount(), 0);
  EXPECT_EQ(hub->bombText->GetText(), "0");
  EXPECT_FALSE(hub->bombButton->Object().ActiveSelf());
  SceneObject* thrown = engine->Find("ThrownBomb");
  ASSERT_NE(thrown, nullptr);
  // Lets the physics run before the velocity is read. The bomb must be moving along the view and
  // still be rising.
  Step(2);
  const Vec3 velocity = thrown->GetComponent<Rigidbody>()->Velocity();
  const Vec3 forward = hub->playerCamera->Forward();
  EXPECT_GT(glm::dot(velocity, forward), 1.0f);
  EXPECT_GT(velocity.y, 0.0f);
}

// ---- Gun unlock progress -----------------------------------------------------------------

struct PopupCase {
  // The whole part is the index of the gun being unlocked and the fraction is how far it has
  // filled: 1.75 means gun 1 at three quarters.
  float progress;
  int entries;
  // How much one call adds. What would pass the end of the current gun is dropped and not carried
  // over to the next.
  float fill;
  bool result;
  float startFill;
  float endFill;
  // The progress kept afterwards; the next call starts from it.
  float stored;
};

class GunPopupTest : public HubRig, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(GunPopupTest, FillsTheCurrentEntryWithoutSpillingOver) {
  const PopupCase c = GetParam();
  prefs.SetFloat("GunPopup", c.progress);
  GunPopupManager& popups = GunPopupManager::Instance();
  // The manager is reached through a shared instance, so its existing entries are removed before
  // the case adds its own.
  popups.gunPopupSprites.clear();
  for (int i = 0; i < c.entries; ++i) {
    const std::string n = std::to_string(i);
    // The index is part of each sprite name, so the returned names tell which entry was chosen.
    popups.gunPopupSprites.push_back({"Gun" + n, "w" + n, "b" + n, "c" + n, c.fill});
  }

  // Filled with a marker value so that the checks can tell a written result from an untouched one;
  // when there is no gun left, the names must come back empty.
  std::string white = "stale", black = "stale", color = "stale";
  float startFill = -1, endFill = -1;
  EXPECT_EQ(popups.GetGunPopupInfo(white, black, color, startFill, endFill), c.result);
  EXPECT_FLOAT_EQ(startFill, c.startFill);
  EXPECT_FLOAT_EQ(endFill, c.endFill);
  EXPECT_FLOAT_EQ(prefs.GetFloat("GunPopup"), c.stored);
  // The cast drops the fraction, giving the index of the expected entry: 1.75 becomes 1.
  const std::string k = std::to_string(static_cast<int>(c.progress));
  EXPECT_EQ(white, c.result ? "w" + k : "");
  EXPECT_EQ(color, c.result ? "c" + k : "");
}

// In the first case 1.75 + 0.5 would be 2.25, but the gun stops at full, so the fill runs from
// 0.75 to 1 and 2.0 is stored. At 2.0 the third gun starts from empty and reaches 2.25. At 3.0 the
// index lies past the three entries, so the call returns false and the progress stays as it was.
// In the last case 1.5 + 0.495 = 1.995 is taken up to 2.0.
INSTANTIATE_TEST_SUITE_P(Progress, GunPopupTest,
                         ::testing::Values(PopupCase{1.75f, 3, 0.5f, true, 0.75f, 1.0f, 2.0f},
                                           PopupCase{0.0f, 3, 0.3f, true, 0.0f, 0.3f, 0.3f},
                                           PopupCase{2.0f, 3, 0.25f, true, 0.0f, 0.25f, 2.25f},
                                           PopupCase{3.0f, 3, 0.5f, false, 0.0f, 0.0f, 3.0f},
                                           // Fills that end a hair short of whole, as 0.664 + 0.332
                                           // does in single precision, complete the gun they announce.
                                           PopupCase{0.664f, 3, 0.332f, true, 0.664f, 1.0f, 1.0f},
                                           PopupCase{1.5f, 3, 0.495f, true, 0.5f, 1.0f, 2.0f}));

TEST_F(HubRig, OwnershipFollowsCompletedPopupGuns) {
  prefs.SetFloat("GunPopup", 2.0f);
  const GunPopupManager& popups = GunPopupManager::Instance();
  // With 2.0 stored, the indexes up to and including 2 count as owned, and 3 is the first that
  // does not.
  EXPECT_TRUE(popups.HasGun(0));
  EXPECT_TRUE(popups.HasGun(2));
  EXPECT_FALSE(popups.HasGun(3));
}

}  // namespace
}  // namespace shardshot
