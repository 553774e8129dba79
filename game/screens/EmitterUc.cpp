/*
 * Drives one level's HUD from the pre-game shop to the win, lose or hostage screen. Start
 * subscribes the counters, buttons and bus events, while EmitterSystem calls in from outside to
 * open the shop, hide it and raise the lose and hostage screens. The gun name set by OpenShop or
 * SetGunName is shared state: the upgrade buttons, both purchase paths and the win reward all look
 * up upgrades by it, so it has to be set before they run. A win passes through
 * ActivateCompleteScreen, sometimes an interstitial, then ShowCompleteScreen, which pays, reports
 * and finally advances the level. The tutorial hint is steered by one flag that the touch handling
 * in Update obeys.
 */
#include "game/screens/EmitterUc.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "engine/device/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerDownRelay.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/MoneyManager.h"
#include "game/economy/BonusManager.h"
#include "game/economy/FragmentCounter.h"
#include "game/base/GEventPool.h"
#include "game/level/GameEvents.h"
#include "game/base/GamePrefs.h"
#include "game/base/StoredKeys.h"
#include "game/level/LevelManager.h"
#include "game/level/ShootData.h"
#include "game/props/BombManager.h"
#include "game/economy/GunManager.h"
#include "game/economy/KeyManager.h"
#include "game/screens/RewardedEnemyScreenUc.h"
#include "game/screens/WinScreenUc.h"
#include "game/services/AdsManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/PlayStats.h"
#include "game/services/SoundManager.h"

namespace shardshot {

namespace {
// With a level camera the push is 200 forward and 100 up, so the bomb leaves about 27 degrees
// above the horizontal.
constexpr float BombThrowForward = 200.0f;
constexpr float BombThrowUp = 100.0f;
constexpr float BombDrop = 0.5f;  // the bomb leaves from just below the camera

// Screens and panels are optional in a HUD under construction: an unset one is left alone.
void Show(const Ref<SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

// Reads the object's own flag only. A panel switched on under a hidden parent still counts as
// shown here, unlike in ScreenShown.
bool Shown(const Ref<SceneObject>& object) { return object && object->ActiveSelf(); }

void SetLabel(const Ref<Text>& text, const std::string& value) {
  if (text) text->SetText(value);
}

// The arrow's image follows whether its button can be pressed.
void SetIconImage(const Ref<SceneObject>& icon, bool enabled) {
  if (!icon) return;
  // Only the image component is switched; the icon's object stays active.
  if (auto* image = icon->GetComponent<Image>()) image->SetEnabled(enabled);
}
}  // namespace

void EmitterUc::UpgradeButton::Describe(Fields& f) {
  f("button", button);
  f("costText", costText);
  f("adsIcon", adsIcon);
  f("levelText", levelText);
  f("upgradeIcon", upgradeIcon);
  f("upgradeType", upgradeType);
}

void EmitterUc::Describe(Fields& f) {
  f("canvas", canvas);
  f("rewardedEnemyScreen", rewardedEnemyScreen);
  f("rewardedEnemyScreenUc", rewardedEnemyScreenUc);
  f("completeParent", completeParent);
  f("addMoneyText", addMoneyText);
  f("loseParent", loseParent);
  f("surviveButton", surviveButton);
  f("nextSceneButton", nextSceneButton);
  f("replayButton", replayButton);
  f("startButton", startButton);
  f("barParent", barParent);
  f("currentLevelText", currentLevelText);
  f("nextLevelText", nextLevelText);
  f("progressBar", progressBar);
  f("mortarHand", mortarHand);
  f("shopInterface", shopInterface);
  f("upgradeButtons", upgradeButtons);
  f("moneyText", moneyText);
  f("keyText", keyText);
  f("playerCamera", playerCamera);
  f("bombExplosionTemplate", bombExplosionTemplate);
  f("bombButton", bombButton);
  f("bomb", bomb);
  f("bombText", bombText);
  f("bombImage", bombImage);
  f("bombColor", bombColor);
  f("bombGray", bombGray);
  f("achievementPanel", achievementPanel);
  f("bombPanel", bombPanel);
  f("replayPanel", replayPanel);
  f("touchZoneTrigger", touchZoneTrigger);
  f("tutorialPanel", tutorialPanel);
  f("summonPanel", summonPanel);
  f("hostagePanel", hostagePanel);
  f("hostageContinueButton", hostageContinueButton);
}

void EmitterUc::Start() {
  GEventPool::AddListener<BombEvents::RefreshBombUiEvent>(*this, [this](const auto&) { RefreshBombCount(); });
  AnalyticsManager::Instance();  // the process-wide analytics exist from the first level on
  LevelManager& level = LevelManager::Instance();
  if (level.IsRewardedLevel()) Show(barParent, false);
  for (auto& upgrade : upgradeButtons) Show(upgrade.upgradeIcon, true);
  if (nextSceneButton) nextSceneButton->onClick.AddListener(Life(), [this] { LoadNextScene(); });
  if (replayButton) replayButton->onClick.AddListener(Life(), [this] { ReplayScene(); });
  // The level number is zero-based: a value of 4 puts "5" on the current label and "6" on the next
  // one.
  const int shownLevel = level.GetFakeLevelName();
  SetLabel(currentLevelText, std::to_string(shownLevel + 1));
  SetLabel(nextLevelText, std::to_string(shownLevel + 2));
  RefreshMoney();
  // The money and key events are static and outlive this HUD, so each listener is tied to the
  // component's Life(). The direct refresh calls beside them write the first values, since the
  // listeners run only when an event comes.
  MoneyManager::OnMoneyChange.AddListener(Life(), [this] { RefreshMoney(); });
  KeyManager::KeyChanged.AddListener(Life(), [this] { RefreshKey(); });
  RefreshKey();
  // Draws the buttons under whichever gun name is held now; OpenShop draws them again once it has
  // set the name of the coming gun.
  RefreshUpgradeButtons(false);
  if (bombButton) bombButton->onClick.AddListener(Life(), [this] { ThrowBomb(); });
  // The HUD is its own template and cannot name the rig's camera: the camera carries its tag.
  if (!playerCamera)
    if (SceneObject* camera = Object().GetEngine().FindWithTag("PlayerCamera")) playerCamera = camera->GetTransformRef();
  // Reward panels pause the level: the bomb button and the hint step aside until they close.
  GEventPool::AddListener<AchievementEvents::PauseEvent>(*this, [this](const auto&) {
    if (bombButton) bombButton->Object().SetActive(false);
    // This also clears the hint flag, so touches made while the panel is open cannot start the
    // hint's timer.
    HideTutorial();
  });
  // The button comes back only with a bomb to throw: a task panel closing with none left must
  // not show an empty button.
  GEventPool::AddListener<AchievementEvents::ContinueEvent>(*this, [this](const auto&) {
    RefreshBombCount();
    // Passing false brings the hint back without counting another level start.
    ShowTutorial(false);
  });
}

void EmitterUc::Update() {
  if (!_hasTutorial) return;
  const PrimaryPointer& pointer = Input::Of(Object().GetEngine()).Pointer();
  if (pointer.pressed) {
    Show(tutorialPanel, false);
    // Cancels a pending return of the hint, which would otherwise pop up under a finger that is
    // still down.
    StopRoutine(TutorialRoutine);
  }
  // Tested after the press, so a tap that begins and ends within one frame hides the hint and then
  // starts the timer.
  if (pointer.released) TutorialTimer();
}

// The order matters: upgrades are mended first, then the gun name is set, and only then are the
// buttons drawn from both. The pointer is kept for ShopData, so the caller's gun list must outlive
// its use by the carousel. If no coming gun is found, the previous name stays.
void EmitterUc::OpenShop(ShootData& shootData) {
  _shopData = &shootData;
  // Such upgrades were bought in this shop while the default gun was the only one it sold.
  if (const ShootData::GunStruct* gun = shootData.Gun(shootData.defaultGun))
    UpgradeManager::MendOrphanTracks(gun->gunName);
  if (const ShootData::GunStruct* gun = GunManager::GetComingGun(shootData)) SetGunName(gun->gunName);
  RefreshUpgradeButtons(false);
}

void EmitterUc::StartScene() {
  if (!startButton) return;
  startButton->onClick.AddListener(Life(), [this] {
    if (startButton) Object().GetEngine().Destroy(startButton->Object());
  });
}

void EmitterUc::HideShopInterface() {
  Show(shopInterface, false);
  ShowTutorial(true);
  ShowBomb();
}

void EmitterUc::SetLoseScreen() {
  // AnyPanelShown does not look at the lose screen, so the hint's flag is cleared here to keep
  // later touches from starting the timer over it.
  HideTutorial();
  ++PlayStats::Current().levelsLost;
  Show(loseParent, true);
  AnalyticsManager::Instance().LevelFail(LevelManager::Instance().GetLevelIndex() + 1);
}

void EmitterUc::ShowHostageScreen() {
  HideBomb();
  ++PlayStats::Current().hostageScreens;
  Show(hostagePanel, true);
}

void EmitterUc::ActivateCompleteScreen() {
  // The flag is set before any advertisement opens, so a second call made while it is still
  // showing cannot pay the reward twice.
  if (_completeScreen) return;
  _completeScreen = true;
  PrefsStore& prefs = GamePrefs();
  if (prefs.GetInt(StoredKeys::RateScreen) != 0) {
    // The interstitial may close after this scene is gone; the sequence then has nothing to do.
    AdsManager::Instance().ShowInterstitial([self = RefTo(this)] {
      if (self) self->ShowCompleteScreen();
    });
  } else {
    prefs.SetInt(StoredKeys::RateScreen, 1);  // the first win goes straight to the complete screen
    ShowCompleteScreen();
  }
}

// The steps depend on their order: the reward, the statistics and the win report all read the
// level that was just won, and FinishCurrentLevel must therefore come last.
void EmitterUc::ShowCompleteScreen() {
  ++PlayStats::Current().levelsWon;
  PlayStats::Current().levelGuns.push_back(_gunName);
  HideTutorial();
  HideBomb();
  GEventPool::SendMessage(AchievementEvents::StopAchievementEvent{});
  // Records that a win has happened. GunContentUc keeps its gun carousel hidden while this value
  // is 0.
  GamePrefs().SetInt(StoredKeys::HideShop, 1);
  if (completeParent) {
    // The gun name is handed over before the screen is activated, so whatever runs on activation
    // can already read it.
    if (auto* winScreen = completeParent->GetComponent<WinScreenUc>())
      winScreen->SetGunName(_gunName);
    else
      Log::Error("EmitterUc on '{}': completeParent '{}' has no WinScreenUc", Object().Name(), completeParent->Name());
    completeParent->SetActive(true);
  }
  FragmentCounter::ClearFragments();
  // Single precision, in this order, truncated: earnings level 11 pays 104, not 105.
  const float earned = UpgradeManager::GetEarningsCoefficient(_gunName) * BaseReward;
  const int multiplier = BonusManager::GetBonusMultiply();
  const float multiplied = earned * static_cast<float>(multiplier);
  // The fraction is cut only after multiplying. A coefficient of 1.25 earns 62.5, and a multiplier
  // of 3 makes 187.5, paid as 187; cutting first would pay 186.
  const int reward = static_cast<int>(multiplied);
  SetLabel(addMoneyText, fmt::format("{0}{1}", reward, MoneyManager::GetMoneySymbol()));
  LevelManager& level = LevelManager::Instance();
  {
    const AnalyticsManager& analytics = AnalyticsManager::Instance();
    std::string finale;
    // The finale stays empty for a rewarded level or when the end game state is not Yes; any
    // finale other than Kick is recorded as "sword".
    if (!level.IsRewardedLevel() && analytics.GetEndGameState() == EndGameState::Yes)
      finale = analytics.GetEndGameFinale() == EndGameFinale::Kick ? "kick" : "sword";
    // The statistics use the displayed level number, whereas the win report below uses the level
    // index; both are raised by one to count from 1.
    PlayStats::Current().levelRewards.push_back(
        {level.GetFakeLevelName() + 1, level.IsRewardedLevel(), finale, earned, multiplier, reward});
  }
  AnalyticsManager::Instance().LevelWin(level.GetLevelIndex() + 1);
  MoneyManager::AddMoney(reward);
  SoundManager::Instance().PlayWin();
  level.FinishCurrentLevel();
}

void EmitterUc::ShowTutorial(bool increment) {
  // On a destroyed HUD nothing happens, so the stored count of starts does not move either.
  if (IsDestroyed()) return;
  PrefsStore& prefs = GamePrefs();
  int starts = prefs.GetInt(StoredKeys::Tutorial);
  // The count rises before it is compared. From 0, the first three starts store 1, 2 and 3 and
  // show the hint; the fourth stores 4, which is no longer below the limit.
  if (increment) prefs.SetInt(StoredKeys::Tutorial, ++starts);
  _hasTutorial = starts < TutorialLevels;
  Show(tutorialPanel, _hasTutorial);
}

void EmitterUc::HideTutorial() {
  if (IsDestroyed()) return;
  _hasTutorial = false;
  Show(tutorialPanel, false);
}

bool EmitterUc::ScreenShown() const {
  // Parents count here: a panel left on inside a hidden root does not cover the level. Unset roots
  // are skipped.
  for (const Ref<SceneObject>* cover : {&shopInterface, &completeParent, &loseParent, &hostagePanel, &summonPanel,
                                        &rewardedEnemyScreen, &achievementPanel, &bombPanel, &replayPanel})
    if (*cover && (*cover)->ActiveInHierarchy()) return true;
  return false;
}

void EmitterUc::ShowBomb() {
  Show(bomb, true);
  // The group being visible does not mean the button is: with no bombs left, this call hides the
  // button inside the group.
  RefreshBombCount();
}

void EmitterUc::HideBomb() {
  Show(bomb, false);
  HideTutorial();
}

void EmitterUc::RefreshBombCount() {
  if (IsDestroyed()) return;
  const int bombs = BombManager::GetBombAmount();
  SetLabel(bombText, std::to_string(bombs));
  if (bombButton) bombButton->Object().SetActive(bombs > 0);
}

void EmitterUc::EndGameUi(bool active) {
  Show(progressBar, active);
  Show(mortarHand, active);
}

void EmitterUc::RefreshMoney() {
  SetLabel(moneyText, std::to_string(MoneyManager::GetMoney()));
}

void EmitterUc::RefreshKey() {
  SetLabel(keyText, std::to_string(KeyManager::GetKeyCount()));
}

// Each button ends in one of three states: bought with money, offered for an advertisement, or
// disabled. The click handler is rebound on every call to match the state just drawn.
void EmitterUc::RefreshUpgradeButtons(bool block) {
  const bool adReady = AdsManager::Instance().IsRewardedAdReady();
  // After two money purchases in a level the next upgrade is offered for an advertisement.
  bool adMode = adReady && _upgradeCount > 1;
  // Ad mode carries over from one button to the next, so list order matters. With an ad ready, no
  // purchases yet and only the second of three tracks unaffordable, the first button keeps its
  // price while the second and third are offered for an ad.
  for (auto& upgrade : upgradeButtons) {
    const UpgradeManager::UpgradeType type = upgrade.upgradeType;
    bool isMax = false;
    // The call also fills isMax, which the branches below need to tell a finished track from an
    // unaffordable one.
    const bool may = UpgradeManager::MayUpgrade(type, isMax, _gunName);
    if (!isMax && !may && adReady) {
      adMode = true;  // an unaffordable track turns this and every later button to ads
    } else if (isMax || !may || block) {
      if (upgrade.button) upgrade.button->SetInteractable(false);
      SetIconImage(upgrade.upgradeIcon, false);
    }
    SetLabel(upgrade.costText, isMax ? std::string() : UpgradeManager::GetUpgradeCostString(type, _gunName));
    const bool drawnForAd = adMode && !isMax;
    // Runs after the disabling branch and overrides it, so with `block` set an advertisement
    // button still ends up pressable. A maxed track is never offered for an ad.
    if (drawnForAd) {
      if (upgrade.button) upgrade.button->SetInteractable(true);
      SetIconImage(upgrade.upgradeIcon, true);
      SetLabel(upgrade.costText, std::string());
    }
    if (upgrade.adsIcon) upgrade.adsIcon->SetEnabled(drawnForAd);
    // Upgrade levels are stored from zero, so a stored 0 reads "LEVEL 1".
    SetLabel(upgrade.levelText, isMax ? std::string("LEVEL MAX")
                                      : fmt::format("LEVEL {0}", UpgradeManager::GetUpgradeLevel(type, _gunName) + 1));
    if (!upgrade.button) continue;
    // Without this, each redraw would add one more handler, and a single press would buy several
    // times.
    upgrade.button->onClick.RemoveAllListeners();
    // The mode is captured by value, so a press does what the button showed when it was last
    // drawn, even if ad readiness has changed since.
    upgrade.button->onClick.AddListener(Life(), [this, type, drawnForAd] {
      if (drawnForAd)
        BuyWithAd(type);
      else
        BuyWithMoney(type);
    });
  }
}

// The balance is not checked here; the method relies on RefreshUpgradeButtons to have disabled an
// unaffordable button or turned it over to ads. The price is read and paid before the upgrade
// changes the track.
void EmitterUc::BuyWithMoney(UpgradeManager::UpgradeType type) {
  MoneyManager::SubMoney(UpgradeManager::GetUpgradeCost(type, _gunName));
  UpgradeManager::Upgrade(type, _gunName);
  // The second purchase brings the count to 2, which switches the next redraw to ad mode if an ad
  // is ready.
  ++_upgradeCount;
  RefreshUpgradeButtons(false);
}

void EmitterUc::BuyWithAd(UpgradeManager::UpgradeType type) {
  AdsManager& ads = AdsManager::Instance();
  ads.ShowRewardedAd();
  // The ads service is shared, and EmitterSystem listens to this same event for its continue
  // screens. Clearing it keeps an earlier handler from also running for this ad.
  ads.rewardedCompletedEvent.RemoveAllListeners();
  ads.rewardedCompletedEvent.AddListener(Life(), [this, type] {
    // Closing a watched ad also reports a failure, which would redraw the buttons as blocked right
    // after the upgrade.
    AdsManager::Instance().rewardedFailEvent.RemoveAllListeners();
    UpgradeManager::Upgrade(type, _gunName);
    // Two more money purchases are possible before ad mode returns on this count.
    _upgradeCount = 0;
    RefreshUpgradeButtons(false);
  });
  // A failed advertisement leaves only the advertisement buttons usable.
  ads.rewardedFailEvent.AddListener(Life(), [this] { RefreshUpgradeButtons(true); });
}

void EmitterUc::ReplayScene() {
  Engine& engine = Object().GetEngine();
  // The active scene is loaded again in both this method and LoadNextScene; which level then plays
  // depends on whether the level manager's counters have moved.
  engine.LoadScene(engine.ActiveSceneIndex());
}

void EmitterUc::LoadNextScene() {
  // The level manager has already moved the counters on; the reload plays the next level.
  Engine& engine = Object().GetEngine();
  engine.LoadScene(engine.ActiveSceneIndex());
}

void EmitterUc::TutorialTimer() {
  // Only one timer runs at a time: each new touch-up restarts the one-second wait.
  StopRoutine(TutorialRoutine);
  StartRoutine(TutorialRoutine, TutorialTimerRoutine());
}

Routine EmitterUc::TutorialTimerRoutine() {
  co_await Wait::Seconds(1.0f);
  while (AnyPanelShown()) co_await Wait::Frames(1);
  Show(tutorialPanel, GamePrefs().GetInt(StoredKeys::Tutorial) < TutorialLevels);
}

bool EmitterUc::AnyPanelShown() const {
  // A shorter list than ScreenShown checks: the shop, win, lose and rewarded enemy screens do not
  // hold the hint back here.
  return Shown(achievementPanel) || Shown(bombPanel) || Shown(summonPanel) || Shown(replayPanel) ||
         Shown(hostagePanel);
}

void EmitterUc::ThrowBomb() {
  if (BombManager::GetBombAmount() == 0) return;
  BombManager::SubBomb(1);
  ++PlayStats::Current().bombsThrown;
  // Throwing the last bomb hides the button at once, so it cannot be pressed again with none left.
  RefreshBombCount();
  auto bombTemplate = Resources::Current().Load(bombExplosionTemplate);
  if (!bombTemplate) {
    Log::Error("EmitterUc on '{}': the bomb template '{}' did not load", Object().Name(), bombExplosionTemplate.name);
    return;
  }
  if (!playerCamera) {
    Log::Error("EmitterUc on '{}': no player camera to throw the bomb from", Object().Name());
    return;
  }
  const Vec3 from = playerCamera->Position() - math::Up * BombDrop;
  // The bomb starts unrotated; only the force applied next follows the camera's direction.
  SceneObject& thrown = bombTemplate->Instantiate(Object().GetEngine(), from, math::Identity());
  if (auto* body = thrown.GetComponent<Rigidbody>())
    body->AddForce(playerCamera->Forward() * BombThrowForward + math::Up * BombThrowUp);
  else
    Log::Error("EmitterUc on '{}': the bomb template '{}' has no rigid body", Object().Name(), bombExplosionTemplate.name);
}

}  // namespace shardshot
