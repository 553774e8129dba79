/*
 * Turns the saved number of the last bonus level into the picture and background of the following
 * one. Awake chooses and sets both, ShowOffer reveals the picture, and Reward leaves the actual
 * switch to LevelManager.
 */
#include "game/screens/RewardedLevelScreenUc.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/base/GamePrefs.h"
#include "game/level/LevelManager.h"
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
  // Awake uses indexes 0 to 2, so a shorter list would leave a bonus level without its own
  // picture.
  if (rewardedSprites.size() < kBonusLevels)
    errors.Add(file, path + ".rewardedSprites", "needs a picture for each of the 3 bonus levels");
  if (backgroundSprites.size() < kBonusLevels)
    errors.Add(file, path + ".backgroundSprites", "needs a background for each of the 3 bonus levels");
}

void RewardedLevelScreenUc::Awake() {
  OfferScreen::Awake();
  // The number of the bonus level played last: the offer shows the one after it.
  int n = GamePrefs().GetInt(LevelManager::RewardedNumberKey);
  // The saved number counts from 1 and the lists from 0, so it already is the index of the next
  // level: 1 shows the second entry, and 3 wraps round to the first.
  if (n == 3) n = 0;
  if (n < 0 || n > 3) {
    Log::Warning("RewardedLevelScreenUc: saved \"{}\" {} names no bonus level; showing the first",
                 LevelManager::RewardedNumberKey, n);
    n = 0;
  }
  _shown = n;
  const size_t i = static_cast<size_t>(n);
  // A list that is too short keeps the image's present sprite instead of reading past the end.
  if (arcadeImage && i < rewardedSprites.size()) arcadeImage->SetSprite(rewardedSprites[i]);
  if (backgroundImage && i < backgroundSprites.size()) backgroundImage->SetSprite(backgroundSprites[i]);
}

void RewardedLevelScreenUc::ShowOffer() {
  if (arcadeImage) arcadeImage->Object().SetActive(true);
}

void RewardedLevelScreenUc::Reward() {
  // _shown is not handed over: it serves the display only, and LevelManager picks the level
  // itself. A change to the wrap in Awake must therefore stay in step with it.
  LevelManager::Instance().NextRewarded();
  ++PlayStats::Current().bonusOffersTaken;
}

}  // namespace shardshot
