/*
 * Pays for a won level and routes the player onward. OnEnable fixes the base amount, sets up the
 * gun progress if there is any and starts CollectTimer, whose countdown lowers the multiplier
 * while Update fills the gun picture. CollectMultiplied pays after an advertisement, CollectXOne
 * pays the plain amount, and both then choose an offer screen, the chests screen or the next
 * level. A _multiplier above zero marks a running countdown, so every way out of it sets it back
 * to zero.
 */
#include "game/screens/WinScreenUc.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/MoneyManager.h"
#include "game/economy/UpgradeManager.h"
#include "game/base/GInvoke.h"
#include "game/level/LevelManager.h"
#include "game/screens/GunPopupManager.h"
#include "game/services/AdsManager.h"
#include "game/services/PlayStats.h"

namespace shardshot {

namespace {
constexpr float kNoThanksDelay = 0.5f;      // real seconds after a countdown step at X8 or lower
constexpr int kNoThanksFromMultiplier = 8;  // so no-thanks comes two and a half seconds in
constexpr float kUnlockedFontSize = 80;
constexpr float kFillSpeed = 2;             // fraction of the remaining fill per second

void SetShown(const Ref<SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}
template <typename T>
void SetObjectShown(const Ref<T>& component, bool shown) {
  if (component) component->Object().SetActive(shown);
}
}  // namespace

void WinScreenUc::Describe(Fields& f) {
  f("noThanksButton", noThanksButton);
  f("collectButton", collectButton);
  f("collectText", collectText);
  f("addMoneyText", addMoneyText);
  f("rewardedLevelScreen", rewardedLevelScreen);
  f("rewardedGunScreen", rewardedGunScreen);
  f("values", values);
  f("gunObject", gunObject);
  f("whiteImage", whiteImage);
  f("blackImage", blackImage);
  f("colorImage", colorImage);
  f("headerText", headerText);
  f("shine", shine);
  f("chestsScreen", chestsScreen);
}

// The animators sit on the buttons themselves; where one is missing, its triggers are skipped
// later.
void WinScreenUc::Awake() {
  if (noThanksButton) _noThanksAnimator = MakeRef(noThanksButton->GetComponent<AnimController>());
  if (collectButton) _collectAnimator = MakeRef(collectButton->GetComponent<AnimController>());
}

// Has to be called before the screen is enabled, because OnEnable reads the name to work out the
// payment.
void WinScreenUc::SetGunName(const std::string& gunName) {
  _gunName = gunName;
  Log::Info("Gun Name: {}", gunName);
}

void WinScreenUc::OnEnable() {
  // Single precision on purpose: earnings level 11 pays 209, not 210.
  _addMoney = static_cast<int>(UpgradeManager::GetEarningsCoefficient(_gunName) * 100.0f);
  if (addMoneyText) addMoneyText->SetText(fmt::format("{}{}", _addMoney, MoneyManager::GetMoneySymbol()));
  _multiplier = 0;
  _filling = false;
  // All three stay hidden until CollectTimer brings them up, which leaves the gun progress the
  // first moments alone.
  SetObjectShown(collectButton, false);
  SetObjectShown(values, false);
  SetObjectShown(noThanksButton, false);

  const bool rewardedLevel = LevelManager::Instance().IsRewardedLevel();
  Log::Info("Is rewarded: {}", rewardedLevel);
  if (rewardedLevel) ++PlayStats::Current().bonusLevelsPlayed;

  std::string white, black, color;
  float startFill = 0, endFill = 0;
  // On a bonus level the left side decides, so GetGunPopupInfo is not called and the gun display
  // stays off. Without gun progress to watch, the countdown starts with no delay.
  if (rewardedLevel || !GunPopupManager::Instance().GetGunPopupInfo(white, black, color, startFill, endFill)) {
    SetShown(gunObject, false);
    StartRoutine("CollectTimer", CollectTimer(0));
  } else {
    // A target above CompleteFill means this win finishes the gun, so the header and shine
    // announce it at once, before the fill animation gets there.
    if (endFill > GunPopupManager::CompleteFill) {
      ++PlayStats::Current().gunsUnlocked;
      if (headerText) {
        headerText->SetText(UnlockedHeader);
        headerText->SetFontSize(kUnlockedFontSize);
      }
      if (shine) shine->SetEnabled(true);
    }
    StartRoutine("CollectTimer", CollectTimer(GunProgressDelay));
    SetShown(gunObject, true);
    if (whiteImage) whiteImage->SetSprite(white);
    if (blackImage) blackImage->SetSprite(black);
    if (colorImage) {
      colorImage->SetSprite(color);
      // Starts from the earlier progress, so Update shows just the part gained by this win.
      colorImage->SetFillAmount(startFill);
    }
    _fillTarget = endFill;
    _filling = true;
  }

  if (noThanksButton) {
    // The screen can be enabled again, and without this each showing would add another NoThanks
    // call to the same click.
    noThanksButton->onClick.RemoveAllListeners();
    noThanksButton->onClick.AddListener(Life(), [this] { NoThanks(); });
  }
}

void WinScreenUc::Update() {
  if (!_filling || !colorImage) return;
  const float fill = colorImage->FillAmount();
  if (fill >= _fillTarget) {
    _filling = false;
    return;
  }
  // Covers a share of the remaining gap per frame, so the fill slows as it nears the target: from
  // 0.2 towards 0.6 with a 0.1 second frame, t is 0.2 and the fill becomes 0.28. The cap at 1
  // keeps a frame longer than half a second from overshooting.
  const float t = std::min(1.0f, kFillSpeed * Engine::Current().GetTime().deltaTime);
  colorImage->SetFillAmount(fill + (_fillTarget - fill) * t);
}

// Counts the multiplier down to X2, one step a second, as long as a rewarded advertisement was
// ready when the delay ended. If none was, the loop is skipped and only the plain amount is
// offered.
Routine WinScreenUc::CollectTimer(float delay) {
  co_await Wait::Seconds(delay);
  SetObjectShown(collectButton, true);
  SetObjectShown(values, true);
  if (AdsManager::Instance().IsRewardedAdReady()) {
    for (int m = StartMultiplier; m > 1; --m) {
      _multiplier = m;
      if (collectText) collectText->SetText(fmt::format("COLLECT X{}", m));
      if (collectButton) {
        // The old handler must go at each step, or one click would also collect at the higher
        // multipliers shown before. The new one captures m by value, so it pays what the label
        // showed.
        collectButton->onClick.RemoveAllListeners();
        collectButton->onClick.AddListener(Life(), [this, m] { CollectMultiplied(m); });
      }
      // The delayed call outlives a stopped routine, so it checks _multiplier when it fires: a
      // player who has collected in the meantime does not get the button back.
      if (m <= kNoThanksFromMultiplier)
        GInvoke::Delay(*this, [this] { if (_multiplier > 0) ShowNoThanks(); }, kNoThanksDelay);
      co_await Wait::Seconds(1);
    }
  }
  // The offer is over: only the plain collect is left.
  _multiplier = 0;
  ShowNoThanks();
  SetObjectShown(collectButton, false);
  if (collectButton) {
    collectButton->onClick.RemoveAllListeners();
    collectButton->onClick.AddListener(Life(), [this] { CollectXOne(); });
  }
}

void WinScreenUc::ShowNoThanks() {
  SetObjectShown(noThanksButton, true);
  if (_noThanksAnimator) _noThanksAnimator->SetTrigger(ShowKey);
}

void WinScreenUc::CollectMultiplied(int multiplier) {
  // Stopping the countdown comes first; otherwise its next step would rewrite the label and the
  // click handler while the advertisement runs.
  StopRoutine("CollectTimer");
  _multiplier = 0;
  AdsManager& ads = AdsManager::Instance();
  // Listeners left from an earlier advertisement would pay or navigate a second time on this
  // completion.
  ads.rewardedCompletedEvent.RemoveAllListeners();
  ads.rewardedCompletedEvent.AddListener(Life(), [this, multiplier] {
    // The money is added only on completion: a base of 209 collected at X8 pays 1672.
    MoneyManager::AddMoney(_addMoney * multiplier);
    // The offers that follow need another advertisement. Without one this path loads the next
    // level directly, while CollectXOne goes to the chests screen first. With one, odd level
    // indexes lead to the gun and even ones to the bonus level.
    if (!AdsManager::Instance().IsRewardedAdReady()) {
      LoadNextLevel();
    } else if (LevelManager::Instance().GetLevelIndex() % 2 != 0) {
      RewardedGun();
    } else {
      RewardedLevel();
    }
  });
  ads.ShowRewardedAd();
  if (collectText) collectText->SetText("COLLECT");
  if (_collectAnimator) _collectAnimator->SetTrigger(FreezeKey);
  if (_noThanksAnimator) _noThanksAnimator->SetTrigger(HideKey);
  // If the advertisement fails the player can still take the plain amount.
  if (collectButton) {
    collectButton->onClick.RemoveAllListeners();
    collectButton->onClick.AddListener(Life(), [this] { CollectXOne(); });
  }
}

void WinScreenUc::NoThanks() {
  StopRoutine("CollectTimer");
  // Also cancels the effect of a no-thanks reveal still waiting in GInvoke, which would otherwise
  // trigger the show animation after the hide.
  _multiplier = 0;
  if (collectText) collectText->SetText("COLLECT");
  if (_collectAnimator) _collectAnimator->SetTrigger(FreezeKey);
  if (_noThanksAnimator) _noThanksAnimator->SetTrigger(HideKey);
  CollectXOne();
}

void WinScreenUc::CollectXOne() {
  // One payment per showing, however many buttons still lead here.
  if (collectButton) collectButton->onClick.RemoveAllListeners();
  if (noThanksButton) noThanksButton->onClick.RemoveAllListeners();
  MoneyManager::AddMoney(_addMoney);
  // The same odd and even choice as after a multiplied collect, so refusing the advertisement does
  // not change which offer comes up.
  if (!AdsManager::Instance().IsRewardedAdReady()) {
    if (chestsScreen) {
      chestsScreen->SetActive(true);  // the win screen stays under it
    } else {
      LoadNextLevel();
    }
  } else if (LevelManager::Instance().GetLevelIndex() % 2 != 0) {
    RewardedGun();
  } else {
    RewardedLevel();
  }
}

void WinScreenUc::RewardedLevel() {
  Object().SetActive(false);
  if (rewardedLevelScreen) {
    rewardedLevelScreen->SetActive(true);
  } else {
    OfferEnded();
  }
}

void WinScreenUc::RewardedGun() {
  // The win screen is hidden even when the HUD has no gun screen, since OfferEnded then puts
  // another screen up or leaves the scene.
  Object().SetActive(false);
  if (rewardedGunScreen) {
    rewardedGunScreen->SetActive(true);
  } else {
    OfferEnded();
  }
}

void WinScreenUc::OfferEnded() {
  // An offer the HUD does not have goes where a declined one goes: the chests screen, which
  // moves on to the next level and offers the level's key again.
  if (chestsScreen) {
    chestsScreen->SetActive(true);
  } else {
    LoadNextLevel();
  }
}

// A request made while a scene load is pending is dropped, so several endings arriving together
// load the level once.
void WinScreenUc::LoadNextLevel() {
  Engine& engine = Engine::Current();
  // The level counters were advanced by the level-complete sequence: reloading plays the next one.
  if (!engine.SceneLoadPending()) engine.LoadScene(engine.ActiveSceneIndex());
}

}  // namespace shardshot
