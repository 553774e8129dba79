#include "game/props/BombManager.h"

#include <algorithm>

#include "game/base/GamePrefs.h"

namespace shardshot {

void BombManager::Initialize(int customValue) {
  if (customValue == -1) customValue = GamePrefs().GetInt(BOMB_KEY, 0);
  _bombAmount = customValue;
  _initialized = true;
  Save();
}

int BombManager::GetBombAmount() {
  EnsureInitialized();
  return _bombAmount;
}

void BombManager::AddBomb(int amount) {
  EnsureInitialized();
  _bombAmount += amount;
  Save();
}

void BombManager::SubBomb(int amount) {
  EnsureInitialized();
  _bombAmount = std::max(0, _bombAmount - amount);
  Save();
}

void BombManager::Save() {
  // A save before the stock was ever read must not write 0 over the saved stock.
  EnsureInitialized();
  GamePrefs().SetInt(BOMB_KEY, _bombAmount);
}

void BombManager::EnsureInitialized() {
  if (!_initialized) Initialize(-1);
}

}  // namespace shardshot
