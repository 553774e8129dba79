#pragma once
// A finale target's answer to the sword that ends in it: the sword tells the trigger it struck,
// and the trigger runs its authored calls with its `level` as their argument (a tower layer's
// trigger collapses the tower from its own layer down; a fortress's trigger clears its labels).
#include <vector>

#include "engine/core/AuthoredEvent.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot::EndGame {

class BonusTrigger : public Component {
  SHARDSHOT_COMPONENT(BonusTrigger)
 public:
  std::vector<MessageCall> hitCalls;  // authored: what the hit sets going
  int level = 0;                      // authored: handed to each call (a tower layer's index)
  Event<> hitEvent;                   // listeners in code, after the authored calls

  void Describe(Fields& f) override;
  /// The sword ended here; runs once.
  void Hit();
  bool WasHit() const { return _hit; }

 private:
  bool _hit = false;
};

}  // namespace shardshot::EndGame
