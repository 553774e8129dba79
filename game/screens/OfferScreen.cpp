/*
 * Carries one showing of an offer from its buttons to the next screen. OnEnable reopens the answer
 * and either moves on or shows the offer; Start binds the buttons. Refusal, failure and completion
 * all reach LoadNextScreen, with Reward run first only on completion. Derived classes supply the
 * reward and may say whether there is an offer.
 */
#include "game/screens/OfferScreen.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/base/GInvoke.h"
#include "game/level/LevelManager.h"
#include "game/services/AdsManager.h"

namespace shardshot {

namespace {
Ref<AnimController> ControllerOf(const Ref<Button>& button) {
  // A missing button gives an empty reference, which ShowButton skips.
  return button ? MakeRef(button->GetComponent<AnimController>()) : Ref<AnimController>{};
}
}  // namespace

void OfferScreen::Awake() {
  _rewardedAnimator = ControllerOf(rewardedButton);
  _noThanksAnimator = ControllerOf(noThanks);
}

void OfferScreen::OnEnable() {
  _answered = false;
  // Exists is asked first, so a scene without a level manager still shows its offer.
  if (!HasOffer() || (LevelManager::Exists() && LevelManager::Instance().IsRewardedLevel())) {
    LoadNextScreen();
    return;
  }
  ShowButton(rewardedButton, _rewardedAnimator);
  ShowButton(noThanks, _noThanksAnimator);
  ShowOffer();
}

void OfferScreen::Start() {
  if (rewardedButton) {
    rewardedButton->onClick.RemoveAllListeners();
    rewardedButton->onClick.AddListener(Life(), [this] { WatchAdvertisement(); });
  }
  if (noThanks) {
    noThanks->Object().SetActive(false);
    noThanks->onClick.RemoveAllListeners();
    noThanks->onClick.AddListener(Life(), [this] {
      if (_answered) return;
      _answered = true;
      LoadNextScreen();
    });
  }
  // The refusal, hidden above, comes back through this delayed call.
  GInvoke::Delay(*this, [this] { ShowButton(noThanks, _noThanksAnimator); }, NoThanksDelay);
}

void OfferScreen::WatchAdvertisement() {
  if (_answered) return;
  // Set before the advertisement starts, so a refusal pressed meanwhile cannot open the next
  // screen early.
  _answered = true;
  AdsManager::Instance().ShowRewardedAd(Life(), [this] { Completed(); }, [this] { LoadNextScreen(); });
}

void OfferScreen::Completed() {
  // The reward must come before LoadNextScreen, which may reload the scene.
  Reward();
  LoadNextScreen();
}

void OfferScreen::LoadNextScreen() {
  Object().SetActive(false);
  // With a chests screen assigned, no scene is loaded here.
  if (chestsScreen) {
    chestsScreen->SetActive(true);
    return;
  }
  // The level counters were advanced when the level was won: reloading plays the next one.
  Engine& engine = Engine::Current();
  if (!engine.SceneLoadPending()) engine.LoadScene(engine.ActiveSceneIndex());
}

void OfferScreen::ShowButton(const Ref<Button>& button, const Ref<AnimController>& animator) {
  if (button) button->Object().SetActive(true);
  if (animator) animator->SetTrigger(ShowKey);
}

}  // namespace shardshot
