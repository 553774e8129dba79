#pragma once
// Which gun the next spawn uses: the gun borrowed or picked in the shop for one level, else the
// saved gun.
#include <string_view>

#include "game/level/ShootData.h"

namespace shardshot {

class GunManager {
 public:
  /// Saved-progress integer of the saved gun index (nothing writes it, so it reads 0).
  static constexpr std::string_view GunKey = "Gun";
  /// Saved-progress integer of the gun chosen for the next spawn; 0 is no choice.
  static constexpr std::string_view RewardedGunKey = "RewardedGun";

  GunManager() = delete;

  /// The chosen gun when there is one, else the saved gun; remembered for GetLastGunIndex.
  static int GetGunIndex();
  /// The record of the gun the next spawn equips, entry GetGunIndex() of `shootData.guns`; the
  /// default gun when that index is no entry; null when the list is empty. The pre-game shop
  /// sells this gun's upgrades.
  static const ShootData::GunStruct* GetComingGun(const ShootData& shootData);
  /// Chooses the gun for the next spawn (0 clears the choice).
  static void SetRewardedGun(int index);
  /// Clears the choice; the gun system calls it right after spawning the gun.
  static void ClearRewardedWeapon();
  /// The index GetGunIndex returned last (0 before its first call).
  static int GetLastGunIndex();

 private:
  static inline int _lastGunIndex = 0;
};

}  // namespace shardshot
