#pragma once
// The three upgrade tracks of every gun, kept in saved progress under "<gunName>_<track>", and
// the game values they give: shot damage, reload speed and the earnings multiplier of rewards.
#include <array>
#include <string>
#include <string_view>

#include "engine/core/Fields.h"

namespace shardshot {

class UpgradeManager {
 public:
  enum class UpgradeType { Damage = 0, Reload = 1, Earnings = 2 };

  /// Price of a track's first upgrade.
  static constexpr int StartCost = 50;
  /// Price added per level.
  static constexpr int AddCost = 50;
  /// Caps of the tracks: a track is maxed at stored level cap − 1.
  static constexpr int MaxDamageLevel = 20;
  static constexpr int MaxReloadLevel = 20;
  static constexpr int MaxEarningsLevel = 20;

  UpgradeManager() = delete;

  /// The stored level of a gun's track (0 when never upgraded).
  static int GetUpgradeLevel(UpgradeType type, std::string_view gunName);
  /// Price of the next upgrade: 50 × level + 50.
  static int GetUpgradeCost(UpgradeType type, std::string_view gunName);
  /// The price followed by the currency sign, such as "150$".
  static std::string GetUpgradeCostString(UpgradeType type, std::string_view gunName);
  /// Whether the next upgrade can be bought now; `maxLevel` tells whether the track is maxed.
  /// Throws std::out_of_range for a type that is no track.
  static bool MayUpgrade(UpgradeType type, bool& maxLevel, std::string_view gunName);
  /// Raises the stored level by one; callers check the cap and take the money.
  static void Upgrade(UpgradeType type, std::string_view gunName);

  /// Damage of a body hit: 5 × Damage level + 30.
  static int GetDamage(std::string_view gunName);
  /// Reload animation speed: 1 + 0.05 × Reload level, in single precision.
  static float GetReloadCoefficient(std::string_view gunName);
  /// Reward multiplier: 1 + 0.1 × Earnings level, in single precision.
  static float GetEarningsCoefficient(std::string_view gunName);

  /// Mends saved progress from builds that bought upgrades before the gun was known and keyed
  /// them by an empty gun name ("_Damage"...): each such level moves to `gunName`'s track, the
  /// higher of the two winning, and the orphan key is deleted with a log line. Returns how many
  /// keys were mended; a store without orphans is left as it is.
  static int MendOrphanTracks(std::string_view gunName);

  /// Deletes every key of saved progress (all progress of the game); a tool, not used in play.
  static void ResetAll();
};

template <>
struct EnumNames<UpgradeManager::UpgradeType> {
  static constexpr std::array names{"Damage", "Reload", "Earnings"};
};

}  // namespace shardshot
