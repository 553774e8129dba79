// The win screen: the gun unlock picture fills, a coin multiplier counts down from X10 to X2 and
// pays only after a rewarded advertisement, the plain collect pays the gun's earnings times 100,
// and every collect leads on to an offer, the chests screen or the next level.
#include <gtest/gtest.h>

#include <string>

#include "game/economy/MoneyManager.h"
#include "game/economy/UpgradeManager.h"
#include "game/screens/GunPopupManager.h"
#include "game/screens/WinScreenUc.h"
#include "tests/game/screens/ScreenRig.h"

using namespace shardshot;

namespace {

// The same name goes to the screen and to the earnings upgrades; if the two differed, the upgrades
// would not change what the screen pays.
constexpr const char* kGun = "Pistol";

// Holds a complete win screen, still inactive, with one popup gun that has progress left to fill.
// Tests that are not about the picture clear the popup list before Show(), which removes the
// two-second wait before the offer.
class WinScreen : public ScreenRig {
 protected:
  WinScreen() {
    SceneObject& root = Node("Complete", *canvas);
    root.SetActive(false);
    win = &root.AddComponent<WinScreenUc>();
    win->noThanksButton = MakeRef(&PanelButton("NoThanks", root));
    win->collectButton = MakeRef(&PanelButton("Collect", root));
    win->collectText = MakeRef(&Label("Text", win->collectButton->Object()));
    win->addMoneyText = MakeRef(&Label("Amount", root));
    win->values = MakeRef(Node("Values", root).GetComponent<RectTransform>());
    SceneObject& gun = Node("Gun", root);
    win->gunObject = gun.GetRef();
    win->whiteImage = MakeRef(&Picture("White", gun));
    win->blackImage = MakeRef(&Picture("Black", gun));
    win->colorImage = MakeRef(&Picture("Color", gun));
    win->colorImage->SetFillMethod(ImageFill::Horizontal);
    win->shine = MakeRef(&Picture("Shine", gun));
    // The shine starts off and the header at size 60, so the change to an enabled shine and size
    // 80 on an unlock can be seen.
    win->shine->SetEnabled(false);
    win->headerText = MakeRef(&Label("Header", root));
    win->headerText->SetText("LEVEL COMPLETE");
    win->headerText->SetFontSize(60);
    win->chestsScreen = Offer("Chests");
    win->rewardedLevelScreen = Offer("LevelOffer");
    win->rewardedGunScreen = Offer("GunOffer");
    win->SetGunName(kGun);
    popups = &GunPopupManager::Instance();
    // Filled in again for each test, so a test that clears the list does not affect the next. The
    // last value is the progress one win adds.
    popups->gunPopupSprites = {{"Gun1", "ui/guns/Gun1.png", "ui/guns/Gun1.png", "ui/guns/Gun1.png", 0.25f}};
    prefs.SetInt("Money", 0);
  }

  // The follow-up screens are bare objects without a screen component: these tests just look at
  // which one becomes active.
  Ref<SceneObject> Offer(const char* name) {
    SceneObject& o = Node(name, *canvas);
    o.SetActive(false);
    return o.GetRef();
  }
  void Show() { win->Object().SetActive(true); }
  std::string CollectText() const { return win->collectText->GetText(); }
  bool CollectShown() const { return Shown(win->collectButton.Get()); }
  bool NoThanksShown() const { return Shown(win->noThanksButton.Get()); }

  WinScreenUc* win = nullptr;
  GunPopupManager* popups = nullptr;
};

// With every popup gun complete the offer starts at once; the player sees one step a second and
// the no-thanks button from two and a half seconds on.
TEST_F(WinScreen, TheMultiplierCountsDownFromTenToTwoThenOnlyNoThanksIsLeft) {
  popups->gunPopupSprites.clear();
  Show();
  // The multiplier is 10 minus the whole seconds passed: at 3.5 s it is 10 - 3 = 7, at 8.5 s it is
  // 2. At 9.5 s the offer is over, so the multiplier is 0 and the button hidden, though its text
  // still reads X2. The samples at 2.4 and 2.6 close in on the moment the no-thanks button
  // appears.
  const struct {
    float at;  // seconds since the screen opened
    const char* text;
    int multiplier;
    bool collect, noThanks;
  } steps[] = {
      {0.5f, "COLLECT X10", 10, true, false}, {1.5f, "COLLECT X9", 9, true, false},
      {2.4f, "COLLECT X8", 8, true, false},   {2.6f, "COLLECT X8", 8, true, true},
      {3.5f, "COLLECT X7", 7, true, true},    {4.5f, "COLLECT X6", 6, true, true},
      {5.5f, "COLLECT X5", 5, true, true},    {6.5f, "COLLECT X4", 4, true, true},
      {7.5f, "COLLECT X3", 3, true, true},    {8.5f, "COLLECT X2", 2, true, true},
      {9.5f, "COLLECT X2", 0, false, true},
  };
  float now = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at);
    RunSeconds(s.at - now);
    now = s.at;
    EXPECT_EQ(CollectText(), s.text);
    EXPECT_EQ(win->Multiplier(), s.multiplier);
    EXPECT_EQ(CollectShown(), s.collect);
    EXPECT_EQ(NoThanksShown(), s.noThanks);
  }
  EXPECT_TRUE(win->values->Object().ActiveSelf());
  EXPECT_EQ(MoneyManager::GetMoney(), 0) << "nothing is paid by waiting";
}

TEST_F(WinScreen, ACollectAtSevenPaysSevenTimesTheAmountOnceTheAdvertisementCompletes) {
  popups->gunPopupSprites.clear();
  Show();
  RunSeconds(3.5f);
  ASSERT_EQ(CollectText(), "COLLECT X7");
  win->collectButton->onClick.Invoke();
  EXPECT_EQ(ads->rewardedShown, 1);
  EXPECT_EQ(CollectText(), "COLLECT");
  EXPECT_EQ(MoneyManager::GetMoney(), 0) << "not before the reward";
  // Two more seconds would have brought a running countdown from X7 to X5.
  RunSeconds(2);
  EXPECT_EQ(CollectText(), "COLLECT") << "the countdown stopped";

  ads->FinishRewarded();
  // The reward and the close arrive one after the other, so the exact amount also shows that the
  // close does not pay a second time.
  EXPECT_EQ(MoneyManager::GetMoney(), 7 * 100);
  EXPECT_FALSE(win->Object().ActiveSelf());
  EXPECT_TRUE(win->rewardedLevelScreen->ActiveSelf()) << "even level index: the bonus-level offer";
}

TEST_F(WinScreen, AFailedAdvertisementLeavesThePlainCollectOnTheCollectButton) {
  popups->gunPopupSprites.clear();
  Show();
  RunSeconds(0.5f);
  win->collectButton->onClick.Invoke();
  ads->CloseRewarded();
  EXPECT_EQ(MoneyManager::GetMoney(), 0);
  EXPECT_TRUE(win->Object().ActiveSelf());
  // Taken away before the second press so that the plain collect goes to the chests screen; with
  // an advertisement ready it would open an offer. The press pays 100, not the ten times of the
  // lost multiplier.
  ads->rewardedReady = false;
  win->collectButton->onClick.Invoke();
  EXPECT_EQ(MoneyManager::GetMoney(), 100);
  EXPECT_TRUE(win->chestsScreen->ActiveSelf());
}

TEST_F(WinScreen, WithNoAdvertisementLeftTheMultipliedCollectLoadsTheNextLevel) {
  popups->gunPopupSprites.clear();
  Show();
  RunSeconds(0.5f);
  win->collectButton->onClick.Invoke();
  // The order matters: the advertisement is already playing when readiness is dropped, so the
  // reward still arrives, and the screen then finds nothing to offer next. Unlike the plain
  // collect, this path passes over the chests screen.
  ads->rewardedReady = false;
  ads->FinishRewarded();
  EXPECT_EQ(MoneyManager::GetMoney(), 10 * 100);
  EXPECT_TRUE(ReloadRequested());
  EXPECT_FALSE(win->chestsScreen->ActiveSelf());
}

// Single precision on purpose: 2.1f × 100 is just below 210.
TEST_F(WinScreen, ThePlainCollectPaysTheEarningsCoefficientTimesAHundred) {
  // The coefficient is 1 plus a tenth for each earnings level: level 1 gives 1.1 and pays 110,
  // level 11 gives 2.1. The product is cut to a whole number, not rounded, hence 209.
  const struct {
    int earningsLevel;
    int paid;
  } cases[] = {{0, 100}, {1, 110}, {11, 209}};
  popups->gunPopupSprites.clear();
  ads->rewardedReady = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.earningsLevel);
    // Each case upgrades from level zero. The balance must be back at 0 as well, since the checks
    // below compare all the money with this case's pay alone.
    UpgradeManager::ResetAll();
    for (int i = 0; i < c.earningsLevel; ++i) UpgradeManager::Upgrade(UpgradeManager::UpgradeType::Earnings, kGun);
    win->chestsScreen->SetActive(false);
    Show();
    EXPECT_EQ(win->addMoneyText->GetText(), std::to_string(c.paid) + "$");
    // Without an advertisement there is nothing to hold the player for, so the no-thanks button is
    // up within a tenth of a second instead of after 2.5 s.
    RunSeconds(0.1f);
    EXPECT_FALSE(CollectShown()) << "no advertisement: no multiplier";
    ASSERT_TRUE(NoThanksShown());
    win->noThanksButton->onClick.Invoke();
    EXPECT_EQ(MoneyManager::GetMoney(), c.paid);
    win->noThanksButton->onClick.Invoke();
    EXPECT_EQ(MoneyManager::GetMoney(), c.paid) << "paid once";
    EXPECT_TRUE(win->chestsScreen->ActiveSelf());
    EXPECT_TRUE(win->Object().ActiveSelf()) << "under the chests screen";
    // The plain collect leaves the win screen active beneath the chests, so it is hidden by hand;
    // otherwise the next Show() would not wake it again.
    win->Object().SetActive(false);
  }
}

TEST_F(WinScreen, ThePlainCollectLeadsToTheGunOfferOnOddLevelsAndTheLevelOfferOnEven) {
  const struct {
    bool adReady;
    int levelIndex;
    const char* opens;
  } cases[] = {{true, 1, "GunOffer"}, {true, 2, "LevelOffer"}, {false, 1, "Chests"}};
  popups->gunPopupSprites.clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opens);
    // The previous case left one of the three open, and the check below expects exactly the named
    // one to be active.
    for (auto* offer : {&win->chestsScreen, &win->rewardedLevelScreen, &win->rewardedGunScreen}) (*offer)->SetActive(false);
    ads->rewardedReady = c.adReady;
    level->_levelIndex = c.levelIndex;
    Show();
    RunSeconds(0.1f);
    // Raises the click event directly, so the cases with an advertisement need not wait 2.5 s for
    // the button to appear.
    win->noThanksButton->onClick.Invoke();
    for (auto* offer : {&win->chestsScreen, &win->rewardedLevelScreen, &win->rewardedGunScreen})
      EXPECT_EQ((*offer)->ActiveSelf(), (*offer)->Name() == c.opens) << (*offer)->Name();
    win->Object().SetActive(false);
  }
}

// A missing offer goes where a declined one goes: the chests screen, or without one the next level.
TEST_F(WinScreen, MissingOfferScreensOpenTheChestsScreenOrElseLoadTheNextLevel) {
  popups->gunPopupSprites.clear();
  // An empty reference is how a scene without this screen looks. The odd index below then picks
  // precisely the offer that is gone.
  win->rewardedGunScreen = {};
  level->_levelIndex = 1;
  Show();
  RunSeconds(0.1f);
  win->noThanksButton->onClick.Invoke();
  EXPECT_TRUE(win->chestsScreen->ActiveSelf());
  EXPECT_FALSE(ReloadRequested());

  win->chestsScreen->SetActive(false);
  win->chestsScreen = {};
  win->rewardedLevelScreen = {};
  // An even index picks the level offer, now missing too, and with the chests gone as well the
  // next level is the one way on.
  level->_levelIndex = 2;
  Show();
  RunSeconds(0.1f);
  win->noThanksButton->onClick.Invoke();
  EXPECT_TRUE(ReloadRequested());
}

// The picture fills from the saved progress to the progress plus the entry's step; the offer
// waits two seconds for it.
TEST_F(WinScreen, GunProgressFillsAndAnnouncesANewWeaponWhenItCompletes) {
  // With a step of 0.25, 0.65 ends at 0.9 and the gun stays locked, while 0.8 would reach 1.05, is
  // held at 1.0 and unlocks it.
  const struct {
    float saved, end;
    bool unlocked;
  } cases[] = {{0.8f, 1.0f, true}, {0.65f, 0.9f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    prefs.SetFloat(GunPopupManager::GunPopupKey, c.saved);
    // The unlocking case runs first and changes the header, its size and the shine, so all three
    // are put back for the case that must leave them alone.
    win->headerText->SetText("LEVEL COMPLETE");
    win->headerText->SetFontSize(60);
    win->shine->SetEnabled(false);
    Show();
    EXPECT_TRUE(win->gunObject->ActiveSelf());
    EXPECT_EQ(win->colorImage->SpriteName(), "ui/guns/Gun1.png");
    // No frame has run since Show(), so the picture still stands at the saved progress, while the
    // header already announces the result.
    EXPECT_NEAR(win->colorImage->FillAmount(), c.saved, 1e-5f);
    EXPECT_EQ(win->headerText->GetText(), c.unlocked ? WinScreenUc::UnlockedHeader : "LEVEL COMPLETE");
    EXPECT_EQ(win->headerText->FontSize(), c.unlocked ? 80 : 60);
    EXPECT_EQ(win->shine->Enabled(), c.unlocked);
    // 1.9 s and then 0.2 s more reach both sides of the two-second wait. By the first the fill is
    // almost done, which is why the lower side gets a tolerance of 0.03 while going past the end
    // is allowed just a rounding error.
    RunSeconds(1.9f);
    EXPECT_FALSE(CollectShown()) << "the offer waits for the picture";
    EXPECT_NEAR(win->colorImage->FillAmount(), c.end, 0.03f);
    EXPECT_LE(win->colorImage->FillAmount(), c.end + 1e-5f);
    RunSeconds(0.2f);
    EXPECT_TRUE(CollectShown());
    EXPECT_EQ(CollectText(), "COLLECT X10");
    win->Object().SetActive(false);
  }
}

TEST_F(WinScreen, ARewardedLevelShowsNoGunProgressAndStartsTheOfferAtOnce) {
  // The popup list stays filled here, so it is the rewarded flag that suppresses the picture. Had
  // the win counted, the stored 0.5 would have become 0.75.
  prefs.SetFloat(GunPopupManager::GunPopupKey, 0.5f);
  level->_rewarded = true;
  Show();
  EXPECT_FALSE(win->gunObject->ActiveSelf());
  EXPECT_FLOAT_EQ(prefs.GetFloat(GunPopupManager::GunPopupKey), 0.5f) << "no progress is added";
  RunSeconds(0.1f);
  EXPECT_TRUE(CollectShown());
  EXPECT_EQ(CollectText(), "COLLECT X10");
}

}  // namespace
