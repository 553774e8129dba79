#include "game/economy/UpgradeManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"
#include "game/economy/MoneyManager.h"
#include "game/base/GamePrefs.h"
#include "game/base/StoredKeys.h"

namespace shardshot {

namespace {
using UpgradeType = UpgradeManager::UpgradeType;

[[noreturn]] void ThrowNoTrack(UpgradeType type) {
  throw std::out_of_range(fmt::format("upgradeType: {} is not an upgrade track", static_cast<int>(type)));
}

std::string TrackKey(UpgradeType type, std::string_view gunName) {
  if (!EnumInRange(type)) ThrowNoTrack(type);
  return StoredKeys::UpgradeTrack(gunName, EnumNames<UpgradeType>::names[static_cast<size_t>(type)]);
}

int MaxLevel(UpgradeType type) {
  switch (type) {
    case UpgradeType::Damage: return UpgradeManager::MaxDamageLevel;
    case UpgradeType::Reload: return UpgradeManager::MaxReloadLevel;
    case UpgradeType::Earnings: return UpgradeManager::MaxEarningsLevel;
  }
  ThrowNoTrack(type);
}

// 1 + step × level with the product rounded to single precision before the sum, as the rewards
// were tuned with. The double product is exact, so rounding it to float is the float product;
// doing it this way also keeps a fused multiply-add from skipping that rounding.
float Coefficient(int level, float step) {
  float product = static_cast<float>(static_cast<double>(level) * static_cast<double>(step));
  return 1.0f + product;
}
}  // namespace

int UpgradeManager::GetUpgradeLevel(UpgradeType type, std::string_view gunName) {
  const std::string key = TrackKey(type, gunName);
  const int stored = GamePrefs().GetInt(key, 0);
  const int highest = MaxLevel(type) - 1;  // the last level a purchase can reach
  if (stored >= 0 && stored <= highest) return stored;
  // An edited or foreign store: play within the track and leave the saved value as it is.
  static std::set<std::pair<std::string, int>> reported;
  const int level = std::clamp(stored, 0, highest);
  if (reported.emplace(key, stored).second)
    Log::Error("Saved progress: \"{}\" is {}, outside the upgrade levels 0 to {}; playing level {}", key, stored,
               highest, level);
  return level;
}

int UpgradeManager::GetUpgradeCost(UpgradeType type, std::string_view gunName) {
  return AddCost * GetUpgradeLevel(type, gunName) + StartCost;
}

std::string UpgradeManager::GetUpgradeCostString(UpgradeType type, std::string_view gunName) {
  return fmt::format("{0}{1}", GetUpgradeCost(type, gunName), MoneyManager::MoneySymbol);
}

bool UpgradeManager::MayUpgrade(UpgradeType type, bool& maxLevel, std::string_view gunName) {
  int cap = MaxLevel(type);
  int level = GetUpgradeLevel(type, gunName);
  if (level + 1 < cap) {
    maxLevel = false;
    return MoneyManager::HasMoney(AddCost * level + StartCost);
  }
  maxLevel = true;
  return false;
}

void UpgradeManager::Upgrade(UpgradeType type, std::string_view gunName) {
  // From the level the player was shown, so a purchase never builds on an out-of-range value.
  GamePrefs().SetInt(TrackKey(type, gunName), GetUpgradeLevel(type, gunName) + 1);
}

int UpgradeManager::GetDamage(std::string_view gunName) {
  return 5 * GetUpgradeLevel(UpgradeType::Damage, gunName) + 30;
}

float UpgradeManager::GetReloadCoefficient(std::string_view gunName) {
  return Coefficient(GetUpgradeLevel(UpgradeType::Reload, gunName), 0.05f);
}

float UpgradeManager::GetEarningsCoefficient(std::string_view gunName) {
  return Coefficient(GetUpgradeLevel(UpgradeType::Earnings, gunName), 0.1f);
}

int UpgradeManager::MendOrphanTracks(std::string_view gunName) {
  if (gunName.empty()) return 0;  // the orphans are the empty name's own tracks
  PrefsStore& prefs = GamePrefs();
  int mended = 0;
  for (int i = 0; i < static_cast<int>(EnumNames<UpgradeType>::names.size()); ++i) {
    const auto type = static_cast<UpgradeType>(i);
    const std::string orphan = TrackKey(type, "");
    if (!prefs.HasKey(orphan)) continue;
    const std::string key = TrackKey(type, gunName);
    const int carried = prefs.GetInt(orphan, 0);
    const int had = prefs.GetInt(key, 0);
    const int level = std::max(carried, had);
    prefs.SetInt(key, level);
    prefs.DeleteKey(orphan);
    Log::Warning("Saved progress: upgrade \"{}\" = {} was saved under no gun name; carried over to \"{}\", now {} "
                 "(it held {}, the higher level wins), and deleted",
                 orphan, carried, key, level, had);
    ++mended;
  }
  return mended;
}

void UpgradeManager::ResetAll() { GamePrefs().DeleteAll(); }

}  // namespace shardshot
