/*
 * Keeps the unlock progress in one saved float. GetGunPopupInfo splits it into a finished count
 * and a fraction, picks the entry at that count, raises the fraction and writes the sum back. Each
 * successful call advances the progress, so call it once per won level; HasGun only reads.
 */
#include "game/screens/GunPopupManager.h"

#include <algorithm>
#include <cmath>

#include "game/base/GamePrefs.h"

namespace shardshot {

void GunPopupManager::GunPopupStruct::Describe(Fields& f) {
  f("name", name);
  f("whiteSprite", whiteSprite);
  f("blackSprite", blackSprite);
  f("colorSprite", colorSprite);
  f("fillAmount", fillAmount, Between(0, 1));
}

void GunPopupManager::Describe(Fields& f) { f("gunPopupSprites", gunPopupSprites); }

bool GunPopupManager::HasGun(int index) const {
  return static_cast<int>(std::trunc(GamePrefs().GetFloat(GunPopupKey))) >= index;
}

bool GunPopupManager::GetGunPopupInfo(std::string& white, std::string& black, std::string& color, float& startFill,
                                      float& endFill) {
  white.clear();
  black.clear();
  color.clear();
  startFill = 0;
  endFill = 0;
  PrefsStore& prefs = GamePrefs();
  const float progress = prefs.GetFloat(GunPopupKey);
  const int completed = static_cast<int>(std::trunc(progress));
  // A count equal to the list size means every entry is full: nothing is saved.
  if (completed < 0 || completed >= static_cast<int>(gunPopupSprites.size())) return false;
  const GunPopupStruct& entry = gunPopupSprites[completed];
  white = entry.whiteSprite;
  black = entry.blackSprite;
  color = entry.colorSprite;
  // With 1.75 saved and a fillAmount of 0.25, completed is 1, the fill goes from 0.75 to 1 and 2.0
  // is saved, so HasGun(2) turns true.
  startFill = progress - static_cast<float>(completed);
  // No spill-over: a completed entry stores exactly k + 1, also when single-precision fills
  // such as 3 x 0.33 end just short of it.
  endFill = std::clamp(startFill + entry.fillAmount, 0.0f, 1.0f);
  if (endFill > CompleteFill) endFill = 1.0f;
  prefs.SetFloat(GunPopupKey, endFill + static_cast<float>(completed));
  return true;
}

}  // namespace shardshot
