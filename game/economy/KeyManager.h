#pragma once
// Keys, the second currency: the count held is saved progress; the keys collected since the
// current level started are counted apart.
#include <string_view>

#include "engine/core/Event.h"
#include "game/base/StoredKeys.h"

namespace shardshot {

class KeyManager {
 public:
  /// Saved-progress integer holding the keys held (absent reads 0).
  static constexpr std::string_view KeyKey = StoredKeys::Key;
  /// Saved-progress integer: 1 once this level's key was collected (see StoredKeys).
  static constexpr std::string_view KeyReceivedKey = StoredKeys::KeyReceived;
  /// Raised after every change of the count.
  static inline Event<> KeyChanged;

  KeyManager() = delete;

  /// Keys held.
  static int GetKeyCount();
  /// Adds one key (also counted as collected in this level) and raises KeyChanged.
  static void AddKey();
  /// Starts counting collected keys from 0 for a new level.
  static void NewLevel();
  /// Keys collected since the level started.
  static int GetAddedKey();
  /// Spends `value` keys and raises KeyChanged when enough are held; otherwise changes nothing.
  static bool SubKey(int value);

 private:
  static inline int _addedKey = 0;
};

}  // namespace shardshot
