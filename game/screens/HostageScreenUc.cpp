/*
 * Runs the offer made after a hostage is shot. Each enabling resets the buttons and binds them
 * afresh, then either starts a countdown beside a delayed refusal or goes directly to the replay.
 * The countdown and the refusal both end in ShowReplayOnly, while continuing hides the screen and
 * leaves the outcome to the advertisement's events.
 */
#include "game/screens/HostageScreenUc.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/base/GInvoke.h"
#include "game/services/AdsManager.h"

namespace shardshot {

namespace {
void SetButtonShown(const Ref<Button>& button, bool shown) {
  if (button) button->Object().SetActive(shown);
}
// Each handler runs once: it drops its button's handlers before acting.
void BindOnce(const Ref<Button>& button, std::weak_ptr<const void> owner, std::function<void()> action) {
  if (!button) return;
  Button* b = button.Get();
  // Clearing first keeps handlers from piling up, since OnEnable binds again at each showing.
  b->onClick.RemoveAllListeners();
  b->onClick.AddListener(std::move(owner), [b, action = std::move(action)] {
    b->onClick.RemoveAllListeners();
    action();
  });
}
}  // namespace

void HostageScreenUc::Describe(Fields& f) {
  f("timerText", timerText);
  f("noThanksButton", noThanksButton);
  f("continueButton", continueButton);
  f("replayButton", replayButton);
}

void HostageScreenUc::OnEnable() {
  SetButtonShown(noThanksButton, false);
  SetButtonShown(continueButton, true);
  SetButtonShown(replayButton, false);

  BindOnce(noThanksButton, Life(), [this] {
    StopRoutine("HostageTimer");
    ShowReplayOnly();
  });
  BindOnce(continueButton, Life(), [this] { Continue(); });
  BindOnce(replayButton, Life(), [] { ReloadLevel(); });

  if (AdsManager::Instance().IsRewardedAdReady()) {
    GInvoke::Delay(*this, [this] {
      // The player may have continued before the delay ran out, so a hidden screen is left alone.
      if (IsActiveAndEnabled()) SetButtonShown(noThanksButton, true);
    }, NoThanksDelay);
    StartRoutine("HostageTimer", HostageTimer());
  } else {
    ShowReplayOnly();
  }
}

Routine HostageScreenUc::HostageTimer() {
  // From 5 the text shows 5, 4, 3 and 2 for a second each, then the offer ends. Leaving at 3 makes
  // the next showing start at 3; once at 1, it goes to the replay immediately.
  while (_seconds > 1) {
    if (timerText) timerText->SetText(std::to_string(_seconds));
    co_await Wait::Seconds(1);
    --_seconds;
  }
  ShowReplayOnly();
}

void HostageScreenUc::ShowReplayOnly() {
  if (timerText) timerText->SetText("");
  SetButtonShown(replayButton, true);
  SetButtonShown(continueButton, false);
}

void HostageScreenUc::Continue() {
  AdsManager& ads = AdsManager::Instance();
  // A completed advertisement removes this listener before the close reports; anything else
  // restarts. It lives with this screen, so the close of a later level's advertisement does not
  // reload that level.
  ads.rewardedFailEvent.RemoveAllListeners();
  // Bound before the advertisement starts, so that a failure reported during the call still finds
  // its listener.
  ads.rewardedFailEvent.AddListener(Life(), [] { ReloadLevel(); });
  ads.ShowRewardedAd();
  Object().SetActive(false);
}

void HostageScreenUc::ReloadLevel() {
  Engine& engine = Engine::Current();
  // A load already pending is kept, so a second request does nothing.
  if (!engine.SceneLoadPending()) engine.LoadScene(engine.ActiveSceneIndex());
}

}  // namespace shardshot
