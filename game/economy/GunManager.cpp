/*
 * Picks the gun index from saved progress, where a nonzero rewarded index wins over the saved gun,
 * and turns it into a gun record.
 */
#include "game/economy/GunManager.h"

#include "engine/core/Log.h"
#include "game/base/GamePrefs.h"

namespace shardshot {

int GunManager::GetGunIndex() {
  PrefsStore& prefs = GamePrefs();
  int rewarded = prefs.GetInt(RewardedGunKey, 0);
  int index = rewarded != 0 ? rewarded : prefs.GetInt(GunKey, 0);
  // No range check happens until a gun count is set. With 5 guns, a saved 7 returns 0 while the
  // store keeps 7.
  if (_gunCount > 0 && (index < 0 || index >= _gunCount)) {
    if (index != _reportedIndex)
      Log::Error("Saved progress: the gun index is {} (\"{}\" {}, \"{}\" {}), but there are {} guns; using the "
                 "first gun",
                 index, RewardedGunKey, rewarded, GunKey, prefs.GetInt(GunKey, 0), _gunCount);
    // Stops the same bad index from being logged again on every call.
    _reportedIndex = index;
    index = 0;
  }
  _lastGunIndex = index;
  return _lastGunIndex;
}

const ShootData::GunStruct* GunManager::GetComingGun(const ShootData& shootData) {
  if (const ShootData::GunStruct* gun = shootData.Gun(GetGunIndex())) return gun;
  return shootData.Gun(shootData.defaultGun);
}

void GunManager::SetRewardedGun(int index) { GamePrefs().SetInt(RewardedGunKey, index); }

void GunManager::ClearRewardedWeapon() { GamePrefs().SetInt(RewardedGunKey, 0); }

int GunManager::GetLastGunIndex() { return _lastGunIndex; }

}  // namespace shardshot
