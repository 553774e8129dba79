/*
 * Runs each bomb offer from the drop to the grant. SpawnBomb delays ShowReward, which resets the
 * offer, wires the buttons, pauses the game and starts the countdown; Collect or Decline then goes
 * through an advertisement to Grant, which adds the bombs, resumes the game and opens the next
 * waiting offer. _bombCount is shared between the countdown and the grant, and _answered lets a
 * single click through per showing.
 */
#include "game/props/BombController.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/base/GEventPool.h"
#include "game/base/GInvoke.h"
#include "game/level/PauseControllerUc.h"
#include "game/props/BombManager.h"
#include "game/services/AdsManager.h"
#include "game/services/PlayStats.h"

namespace shardshot::Bomb {

namespace {
void Show(const Ref<Button>& button, bool shown) {
  if (button) button->Object().SetActive(shown);
}
}  // namespace

void BombController::Describe(Fields& f) {
  f("rewardPanel", rewardPanel);
  f("noThanksButton", noThanksButton);
  f("collectButton", collectButton);
  f("collectText", collectText);
  f("noThanksText", noThanksText);
}

void BombController::Start() {
  GEventPool::AddListener<BombEvents::SpawnBombEvent>(*this, [this](const auto& e) { SpawnBomb(e); });
}

void BombController::SpawnBomb(const BombEvents::SpawnBombEvent&) {
  GInvoke::Delay(*this, [this] { ShowReward(); }, ShowDelay);
}

void BombController::ShowReward() {
  if (IsDestroyed()) return;
  // A second drop while the panel is up waits its turn, so every drop grants its bombs.
  if (rewardPanel && rewardPanel->ActiveSelf()) {
    ++_waiting;
    return;
  }
  ++PlayStats::Current().bombPanels;
  _bombCount = MostBombs;
  _answered = false;
  if (noThanksButton) {
    // The same buttons serve each showing; without this, handlers from earlier showings would pile
    // up and run again on one click.
    noThanksButton->onClick.RemoveAllListeners();
    noThanksButton->onClick.AddListener(Life(), [this] { Decline(); });
  }
  if (collectButton) {
    collectButton->onClick.RemoveAllListeners();
    collectButton->onClick.AddListener(Life(), [this] { Collect(); });
  }
  if (rewardPanel) rewardPanel->SetActive(true);
  StartRoutine("CollectTimer", CollectTimer());
  GEventPool::SendMessage(AchievementEvents::PauseEvent{});
  GEventPool::SendMessage(PauseControllerUc::GlobalPauseEvent{});
  if (AdsManager::Instance().IsRewardedAdReady()) {
    Show(noThanksButton, false);
    GInvoke::Delay(*this, [this] { Show(noThanksButton, true); }, NoThanksDelay);
  } else {
    // Stopped before the button is hidden, so the countdown cannot show it again; with no
    // advertisement ready there is no larger count to collect.
    StopRoutine("CollectTimer");
    Show(collectButton, false);
    if (noThanksText) noThanksText->SetText("CONTINUE");
  }
}

Routine BombController::CollectTimer() {
  Log::Info("BOMB COUNT: {}", _bombCount);
  Show(collectButton, true);
  while (true) {
    if (collectText) collectText->SetText("COLLECT X" + std::to_string(_bombCount));
    co_await Wait::RealSeconds(1);
    // Checked after the wait, so the last count also stays up for a second: 10 down to 2 is nine
    // texts, and the button goes after about nine seconds with _bombCount still at 2.
    if (_bombCount <= FewestBombs) break;
    --_bombCount;
  }
  Show(collectButton, false);
}

void BombController::Decline() {
  if (_answered) return;
  _answered = true;
  // The advertisement can outlast this component, so the callback tests the life token before it
  // touches any member.
  AdsManager::Instance().ShowInterstitial([this, life = Life()] {
    if (!life.expired()) Grant(1);
  });
}

void BombController::Collect() {
  if (_answered) return;
  _answered = true;
  AdsManager::Instance().ShowRewardedAd(
      Life(), [this] { Grant(_bombCount); },  // the count in force when the advertisement ends
      [this] { Grant(1); });
}

void BombController::Grant(int bombs) {
  PlayStats::Current().bombsGranted += bombs;
  BombManager::AddBomb(bombs);
  // The offer is over: a countdown left running would hide the next offer's button.
  StopRoutine("CollectTimer");
  if (rewardPanel) rewardPanel->SetActive(false);
  GEventPool::SendMessage(AchievementEvents::ContinueEvent{});
  GEventPool::SendMessage(BombEvents::RefreshBombUiEvent{});
  GEventPool::SendMessage(BombEvents::GrabBombEvent{});
  GEventPool::SendMessage(PauseControllerUc::GlobalContinueEvent{});
  // Undoes the hiding done by the countdown or by the offer without an advertisement.
  Show(collectButton, true);
  if (_waiting > 0) {
    --_waiting;
    // The panel was switched off above, so this call opens it instead of counting the drop as
    // waiting again. With three drops close together, _waiting reaches 2 and the first two grants
    // each open one more offer.
    ShowReward();
  }
}

}  // namespace shardshot::Bomb
