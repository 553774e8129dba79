#include "game/screens/RewardedLevelScreenUc.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/base/GInvoke.h"
#include "game/base/GamePrefs.h"
#include "game/level/LevelManager.h"
#include "game/screens/OfferScreen.h"
#include "game/services/AdsManager.h"
#include "game/services/PlayStats.h"

namespace shardshot {

void RewardedLevelScreenUc::Describe(Fields& f) {
  f("chestsScreen", chestsScreen);
  f("rewardedButton", rewardedButton);
  f("noThanks", noThanks);
  f("arcadeImage", arcadeImage);
  f("rewardedSprites", rewardedSprites);
  f("backgroundSprites", backgroundSprites);
  f("backgroundImage", backgroundImage);
}

void RewardedLevelScreenUc::CheckContent(ContentErrors& errors, const std::string& file,
                                         const std::string& path) const {
  // "RewardedNumber" cycles through three bonus levels, and each needs its pictures.
  constexpr size_t kBonusLevels = 3;
  if (rewardedSprites.size() < kBonusLevels)
    errors.Add(file, path + ".rewardedSprites", "needs a picture for each of the 3 bonus levels");
  if (backgroundSprites.size() < kBonusLevels)
    errors.Add(file, path + ".backgroundSprites", "needs a background for each of the 3 bonus levels");
}

void RewardedLevelScreenUc::Awake() {
  _rewardedAnimator = OfferScreen::ControllerOf(rewardedButton);
  _noThanksAnimator = OfferScreen::ControllerOf(noThanks);
  // The number of the bonus level played last: the offer shows the one after it.
  int n = GamePrefs().GetInt(LevelManager::RewardedNumberKey);
  if (n == 3) n = 0;
  if (n < 0 || n > 3) {
    Log::Warning("RewardedLevelScreenUc: saved \"{}\" {} names no bonus level; showing the first",
                 LevelManager::RewardedNumberKey, n);
    n = 0;
  }
  _shown = n;
  const size_t i = static_cast<size_t>(n);
  if (arcadeImage && i < rewardedSprites.size()) arcadeImage->SetSprite(rewardedSprites[i]);
  if (backgroundImage && i < backgroundSprites.size()) backgroundImage->SetSprite(backgroundSprites[i]);
}

void RewardedLevelScreenUc::OnEnable() {
  _answered = false;
  if (LevelManager::Exists() && LevelManager::Instance().IsRewardedLevel()) {
    LoadNextScreen();
    return;
  }
  OfferScreen::ShowButton(rewardedButton, _rewardedAnimator, ShowKey);
  OfferScreen::ShowButton(noThanks, _noThanksAnimator, ShowKey);
  if (arcadeImage) arcadeImage->Object().SetActive(true);
}

void RewardedLevelScreenUc::Start() {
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

void RewardedLevelScreenUc::WatchAdvertisement() {
  if (_answered) return;
  _answered = true;
  AdsManager& ads = AdsManager::Instance();
  ads.rewardedCompletedEvent.RemoveAllListeners();
  ads.rewardedCompletedEvent.AddListener(Life(), [this] { Completed(); });
  ads.rewardedFailEvent.RemoveAllListeners();
  ads.rewardedFailEvent.AddListener(Life(), [this] { LoadNextScreen(); });
  ads.ShowRewardedAd();
}

void RewardedLevelScreenUc::Completed() {
  // The close that follows a completed advertisement raises the failure event too.
  AdsManager::Instance().rewardedFailEvent.RemoveAllListeners();
  LevelManager::Instance().NextRewarded();
  ++PlayStats::Current().bonusOffersTaken;
  LoadNextScreen();
}

void RewardedLevelScreenUc::LoadNextScreen() { OfferScreen::LoadNextScreen(Object(), chestsScreen); }

}  // namespace shardshot
