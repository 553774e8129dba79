#pragma once
// The player's money, kept in saved progress. MoneyManager is the only writer of the balance and
// announces every change, so the HUD counter never polls.
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "game/base/StoredKeys.h"

namespace shardshot {

class MoneyManager {
 public:
  /// Saved-progress integer holding the balance (absent reads 0).
  static constexpr std::string_view MoneyKey = StoredKeys::Money;
  /// Currency sign written after amounts.
  static constexpr std::string_view MoneySymbol = "$";
  /// Raised after every change of the balance.
  static inline Event<> OnMoneyChange;

  MoneyManager() = delete;

  /// The balance.
  static int GetMoney();
  /// The currency sign, "$".
  static std::string GetMoneySymbol();
  /// The balance followed by the sign, such as "250$".
  static std::string GetMoneyString();
  /// Adds `value` (any sign, unchecked) and raises OnMoneyChange.
  static void AddMoney(int value);
  /// True when the balance covers `value`.
  static bool HasMoney(int value);
  /// Spends `value` and raises OnMoneyChange when the balance covers it; otherwise changes nothing.
  static bool SubMoney(int value);
};

}  // namespace shardshot
