/*
 * Resolves the next spawn's gun from two saved integers and turns that index into a list entry,
 * with the default gun as fallback.
 */
#include "game/screens/GunManager.h"

#include "game/level/GamePrefs.h"

namespace shardshot {

int GunManager::GetGunIndex() {
  PrefsStore& prefs = GamePrefs();
  int rewarded = prefs.GetInt(RewardedGunKey, 0);
  // Zero reads as no choice, so choosing gun 0 falls through to the saved gun.
  _lastGunIndex = rewarded != 0 ? rewarded : prefs.GetInt(GunKey, 0);
  return _lastGunIndex;
}

const ShootData::GunStruct* GunManager::GetComingGun(const ShootData& shootData) {
  const auto& guns = shootData.guns;
  const int index = GetGunIndex();
  // Index 7 in a list of 5 guns falls through to the default entry, while _lastGunIndex still
  // holds 7.
  if (index >= 0 && index < static_cast<int>(guns.size())) return &guns[static_cast<size_t>(index)];
  if (shootData.defaultGun >= 0 && shootData.defaultGun < static_cast<int>(guns.size()))
    return &guns[static_cast<size_t>(shootData.defaultGun)];
  return nullptr;
}

void GunManager::SetRewardedGun(int index) { GamePrefs().SetInt(RewardedGunKey, index); }

void GunManager::ClearRewardedWeapon() { GamePrefs().SetInt(RewardedGunKey, 0); }

int GunManager::GetLastGunIndex() { return _lastGunIndex; }

}  // namespace shardshot
