#pragma once
// Which gun the next spawn uses: the gun borrowed or picked in the shop for one level, else the
// saved gun.
#include <string_view>

#include "game/base/StoredKeys.h"
#include "game/level/ShootData.h"

namespace shardshot {

class GunManager {
 public:
  /// Saved-progress integer of the saved gun index (nothing writes it, so it reads 0).
  static constexpr std::string_view GunKey = StoredKeys::Gun;
  /// Saved-progress integer of the gun chosen for the next spawn; 0 is no choice.
  static constexpr std::string_view RewardedGunKey = StoredKeys::RewardedGun;

  GunManager() = delete;

  /// The chosen gun when there is one, else the saved gun; remembered for GetLastGunIndex.
  /// A saved index that names no gun is reported and read as the first gun, and kept as saved.
  static int GetGunIndex();
  /// The record of the gun the next spawn equips, entry GetGunIndex() of `shootData.guns`; the
  /// default gun when that index is no entry; null when the list is empty. The pre-game shop
  /// sells this gun's upgrades.
  static const ShootData::GunStruct* GetComingGun(const ShootData& shootData);
  /// How many guns the level's shoot data holds (0 until a level says).
  static void SetGunCount(int count) {
    _gunCount = count;
    _reportedIndex = 0;
  }
  /// Chooses the gun for the next spawn (0 clears the choice).
  static void SetRewardedGun(int index);
  /// Clears the choice; the gun system calls it right after spawning the gun.
  static void ClearRewardedWeapon();
  /// The index GetGunIndex returned last (0 before its first call).
  static int GetLastGunIndex();

 private:
  static inline int _lastGunIndex = 0;
  static inline int _gunCount = 0;
  static inline int _reportedIndex = 0;  // the bad index reported last, so each is said once
};

}  // namespace shardshot
