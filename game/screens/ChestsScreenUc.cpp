#include "game/screens/ChestsScreenUc.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/base/GamePrefs.h"
#include "game/economy/KeyManager.h"
#include "game/services/AdsManager.h"
#include "game/services/PlayStats.h"

namespace shardshot {

namespace {
// The prize of a draw r (0 to 99) by quarters of the draw.
int ByQuarter(int r, const int (&prizes)[4]) {
  if (r < 25) return prizes[0];
  if (r < 50) return prizes[1];
  if (r < 75) return prizes[2];
  return prizes[3];
}
}  // namespace

void ChestsScreenUc::Describe(Fields& f) {
  f("buttons", buttons);
  f("rewardedButton", rewardedButton);
  f("noThanks", noThanks);
  f("buttonsAnimator", buttonsAnimator);
  f("tipAnimator", tipAnimator);
  f("keys", keys);
  f("goldKey", goldKey, NotEmpty());
  f("greyKey", greyKey, NotEmpty());
}

void ChestsScreenUc::OnEnable() {
  SetShown(tipAnimator, "HideTip", true);
  if (KeyManager::GetKeyCount() < KeysNeeded) {
    Object().SetActive(false);
    LoadNextLevel();
    return;
  }
  ++PlayStats::Current().chestsScreens;
}

int ChestsScreenUc::GetChestContent() {
  const int prize = _rewardedCount == RewardedSeries ? BonusChance(_openCount) : UsualChance();
  RemoveKey();
  ++_openCount;
  ++PlayStats::Current().chestsOpened;
  if (_openCount < ChestsPerSeries) return prize;

  SetChestsInteractable(false);
  const bool adReady = AdsManager::Instance().IsRewardedAdReady();
  if (_openCount == ChestsPerSeries && (!adReady || _rewardedCount == RewardedSeries)) {
    StartRoutine("TimerStartNextLevel", TimerStartNextLevel());
    SetShown(tipAnimator, "HideTip", false);
  } else if (adReady) {
    OpenOffer();
  }
  return prize;
}

int ChestsScreenUc::Draw() { return Object().GetEngine().GetRandom().Range(0, 100); }

int ChestsScreenUc::UsualChance() { return UsualPrize(Draw()); }

int ChestsScreenUc::BonusChance(int tryCount) {
  if (_mainAward) return UsualChance();
  const int prize = BonusPrize(tryCount, Draw());
  if (prize == MainAward) _mainAward = true;
  return prize;
}

int ChestsScreenUc::UsualPrize(int r) { return ByQuarter(r, {25, 25, 50, 100}); }

int ChestsScreenUc::BonusPrize(int tryCount, int r) {
  switch (tryCount) {
    case 0: return ByQuarter(r, {25, 50, 100, MainAward});
    case 1: return ByQuarter(r, {50, 100, MainAward, MainAward});
    case 2: return MainAward;
    default: throw std::out_of_range("Error!");
  }
}

void ChestsScreenUc::RemoveKey() {
  // In an advertisement series the player may hold no key: the chest pays all the same.
  if (KeyManager::SubKey(1)) ++PlayStats::Current().keysSpent;
  for (int i = 0; i <= _openCount && i < static_cast<int>(keys.size()); ++i)
    if (Image* slot = keys[static_cast<size_t>(i)].Get()) slot->SetSprite(greyKey);
}

void ChestsScreenUc::SetChestsInteractable(bool interactable) {
  for (const Ref<Button>& button : buttons)
    if (Button* b = button.Get()) b->SetInteractable(interactable);
}

void ChestsScreenUc::OpenOffer() {
  SetShown(buttonsAnimator, "HideOffer", true);
  SetShown(tipAnimator, "HideTip", false);
  // The offer's presses are bound afresh each time it opens: a second binding would show a
  // second advertisement while the first plays, whose refusal would end the screen.
  if (Button* buy = rewardedButton.Get()) {
    buy->onClick.RemoveAllListeners();
    buy->onClick.AddListener(Life(), [this] { BuySeries(); });
  }
  if (Button* decline = noThanks.Get()) {
    decline->onClick.RemoveAllListeners();
    decline->onClick.AddListener(Life(), [] { LoadNextLevel(); });
  }
}

void ChestsScreenUc::BuySeries() {
  // One advertisement per offer, however often the button is pressed while it plays.
  if (Button* buy = rewardedButton.Get()) buy->onClick.RemoveAllListeners();
  AdsManager& ads = AdsManager::Instance();
  ads.ShowRewardedAd();
  ads.rewardedCompletedEvent.RemoveAllListeners();
  ads.rewardedCompletedEvent.AddListener(Life(), [this] { SeriesBought(); });
  ads.rewardedFailEvent.RemoveAllListeners();
  ads.rewardedFailEvent.AddListener(Life(), [this] { SeriesFailed(); });
}

void ChestsScreenUc::SeriesBought() {
  SetShown(buttonsAnimator, "HideOffer", false);
  SetShown(tipAnimator, "HideTip", true);
  AdsManager::Instance().rewardedFailEvent.RemoveAllListeners();
  // The chests already open have no press left: only the closed ones open in the new series.
  SetChestsInteractable(true);
  _openCount = 0;
  ++_rewardedCount;
  ++PlayStats::Current().chestSeries;
  for (const Ref<Image>& slot : keys)
    if (Image* image = slot.Get()) image->SetSprite(goldKey);
}

void ChestsScreenUc::SeriesFailed() {
  SetShown(buttonsAnimator, "HideOffer", false);
  SetShown(tipAnimator, "HideTip", true);
  LoadNextLevel();
}

void ChestsScreenUc::SetShown(const Ref<AnimController>& animator, const char* hideRoutine, bool shown) {
  AnimController* a = animator.Get();
  if (!a) return;
  StopRoutine(hideRoutine);
  if (shown) {
    a->Object().SetActive(true);
    a->SetTrigger(ShowKey);
  } else {
    a->SetTrigger(HideKey);
    // Gone once its hide has played, so a shrunken offer stays neither seen nor pressed.
    StartRoutine(hideRoutine, HideLater(animator));
  }
}

Routine ChestsScreenUc::HideLater(Ref<AnimController> animator) {
  co_await Wait::Seconds(HideSeconds);
  if (AnimController* a = animator.Get()) a->Object().SetActive(false);
}

Routine ChestsScreenUc::TimerStartNextLevel() {
  co_await Wait::Seconds(NextLevelDelay);
  LoadNextLevel();
}

void ChestsScreenUc::LoadNextLevel() {
  GamePrefs().SetInt(KeyManager::KeyReceivedKey, 0);
  Log::Info("Reset key value");
  // The level counters were advanced by the level-complete sequence: reloading plays the next one.
  Engine& engine = Engine::Current();
  if (!engine.SceneLoadPending()) engine.LoadScene(engine.ActiveSceneIndex());
}

}  // namespace shardshot
