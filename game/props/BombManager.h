#pragma once
// The bomb stock, saved across levels and runs. It is read from saved progress on first use and
// again whenever a level starts (Initialize(-1)); it never goes below 0.
#include <string_view>

#include "game/base/StoredKeys.h"

namespace shardshot {

class BombManager {
 public:
  /// Saved-progress integer holding the stock.
  static constexpr std::string_view BOMB_KEY = StoredKeys::Bomb;

  BombManager() = delete;

  /// Sets the stock to `customValue`, or re-reads it from saved progress when it is −1; saves.
  static void Initialize(int customValue);
  /// Bombs in stock.
  static int GetBombAmount();
  /// Adds `amount` bombs (no upper limit) and saves.
  static void AddBomb(int amount);
  /// Spends `amount` bombs, stopping at 0, and saves.
  static void SubBomb(int amount);
  /// Writes the stock to saved progress (reading it first if nothing has yet).
  static void Save();

 private:
  static void EnsureInitialized();

  static inline bool _initialized = false;
  static inline int _bombAmount = 0;
};

}  // namespace shardshot
