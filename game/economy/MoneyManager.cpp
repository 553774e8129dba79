#include "game/economy/MoneyManager.h"

#include <fmt/format.h>

#include "game/base/GamePrefs.h"

namespace shardshot {

namespace {
void SetMoney(int value) {
  GamePrefs().SetInt(MoneyManager::MoneyKey, value);
  MoneyManager::OnMoneyChange.Invoke();
}
}  // namespace

int MoneyManager::GetMoney() { return GamePrefs().GetInt(MoneyKey, 0); }

std::string MoneyManager::GetMoneySymbol() { return std::string(MoneySymbol); }

std::string MoneyManager::GetMoneyString() { return fmt::format("{0}{1}", GetMoney(), MoneySymbol); }

void MoneyManager::AddMoney(int value) {
  // Unchecked like the rest of the economy: an overflow wraps around instead of being undefined.
  SetMoney(static_cast<int>(static_cast<unsigned>(GetMoney()) + static_cast<unsigned>(value)));
}

bool MoneyManager::HasMoney(int value) { return GetMoney() >= value; }

bool MoneyManager::SubMoney(int value) {
  if (!HasMoney(value)) return false;
  SetMoney(GetMoney() - value);
  return true;
}

}  // namespace shardshot
