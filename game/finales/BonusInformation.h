#pragma once
// The multiplier a finale target awards: the kicked giant or the sword that ends on the target
// stores it for the level reward.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot::EndGame {

class BonusInformation : public Component {
  SHARDSHOT_COMPONENT(BonusInformation)
 public:
  int bonusMultiply = 1;  // authored, or set when the target is built

  void Describe(Fields& f) override { f("bonusMultiply", bonusMultiply, Between(1, 1000)); }
};

}  // namespace shardshot::EndGame
