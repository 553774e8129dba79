#include "game/screens/RewardedGunUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/base/GInvoke.h"
#include "game/economy/GunManager.h"
#include "game/level/LevelManager.h"
#include "game/screens/OfferScreen.h"
#include "game/services/AdsManager.h"
#include "game/services/PlayStats.h"

namespace shardshot {

void RewardedGunUc::Describe(Fields& f) {
  f("chestsScreen", chestsScreen);
  f("rewardedButton", rewardedButton);
  f("noThanks", noThanks);
  f("gunSprites", gunSprites);
  f("gunImage", gunImage);
}

void RewardedGunUc::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  if (gunSprites.empty()) errors.Add(file, path + ".gunSprites", "the gun offer needs at least one gun picture");
}

void RewardedGunUc::Awake() {
  _rewardedAnimator = OfferScreen::ControllerOf(rewardedButton);
  _noThanksAnimator = OfferScreen::ControllerOf(noThanks);
  if (gunSprites.empty()) {
    Log::Error("RewardedGunUc on '{}': no gun pictures, so no gun to offer", Object().Name());
    return;
  }
  _gunIndex = Engine::Current().GetRandom().Range(0, static_cast<int>(gunSprites.size()));
  if (gunImage) gunImage->SetSprite(gunSprites[static_cast<size_t>(_gunIndex)]);
}

void RewardedGunUc::OnEnable() {
  _answered = false;
  if (gunSprites.empty() || (LevelManager::Exists() && LevelManager::Instance().IsRewardedLevel())) {
    LoadNextScreen();
    return;
  }
  OfferScreen::ShowButton(rewardedButton, _rewardedAnimator, ShowKey);
  OfferScreen::ShowButton(noThanks, _noThanksAnimator, ShowKey);
}

void RewardedGunUc::Start() {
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
  GInvoke::Delay(*this, [this] { OfferScreen::ShowButton(noThanks, _noThanksAnimator, ShowKey); }, NoThanksDelay);
}

void RewardedGunUc::WatchAdvertisement() {
  if (_answered) return;
  _answered = true;
  AdsManager& ads = AdsManager::Instance();
  ads.rewardedCompletedEvent.RemoveAllListeners();
  ads.rewardedCompletedEvent.AddListener(Life(), [this] { Completed(); });
  ads.rewardedFailEvent.RemoveAllListeners();
  ads.rewardedFailEvent.AddListener(Life(), [this] { LoadNextScreen(); });
  ads.ShowRewardedAd();
}

void RewardedGunUc::Completed() {
  // The close that follows a completed advertisement raises the failure event too.
  AdsManager::Instance().rewardedFailEvent.RemoveAllListeners();
  GunManager::SetRewardedGun(_gunIndex + FirstOfferedGun);
  ++PlayStats::Current().gunOffersTaken;
  LoadNextScreen();
}

void RewardedGunUc::LoadNextScreen() { OfferScreen::LoadNextScreen(Object(), chestsScreen); }

}  // namespace shardshot
