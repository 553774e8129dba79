/*
 * Reading consumes the multiplier: after SetBonus(3), calls return 3, then 1.
 */
#include "game/economy/BonusManager.h"

namespace shardshot {

int BonusManager::GetBonusMultiply() {
  const int multiply = _bonusMultiply;
  _bonusMultiply = 1;
  return multiply;
}

}  // namespace shardshot
