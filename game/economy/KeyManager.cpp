/*
 * Changes to the saved key count go through SetKeyCount, which writes before raising KeyChanged.
 */
#include "game/economy/KeyManager.h"

#include "game/base/GamePrefs.h"

namespace shardshot {

namespace {
void SetKeyCount(int count) {
  GamePrefs().SetInt(KeyManager::KeyKey, count);
  KeyManager::KeyChanged.Invoke();
}
}  // namespace

int KeyManager::GetKeyCount() { return GamePrefs().GetInt(KeyKey, 0); }

void KeyManager::AddKey() {
  // Raised first, so KeyChanged listeners see both counts updated.
  ++_addedKey;
  SetKeyCount(GetKeyCount() + 1);
}

void KeyManager::NewLevel() { _addedKey = 0; }

int KeyManager::GetAddedKey() { return _addedKey; }

bool KeyManager::SubKey(int value) {
  int count = GetKeyCount();
  // Holding exactly the price is enough: 3 keys pay 3 and leave 0.
  if (count < value) return false;
  SetKeyCount(count - value);
  return true;
}

}  // namespace shardshot
