#include "game/screens/GunManager.h"

#include "game/level/GamePrefs.h"

namespace shardshot {

int GunManager::GetGunIndex() {
  PrefsStore& prefs = GamePrefs();
  int rewarded = prefs.GetInt(RewardedGunKey, 0);
  _lastGunIndex = rewarded != 0 ? rewarded : prefs.GetInt(GunKey, 0);
  return _lastGunIndex;
}

void GunManager::SetRewardedGun(int index) { GamePrefs().SetInt(RewardedGunKey, index); }

void GunManager::ClearRewardedWeapon() { GamePrefs().SetInt(RewardedGunKey, 0); }

int GunManager::GetLastGunIndex() { return _lastGunIndex; }

}  // namespace shardshot
