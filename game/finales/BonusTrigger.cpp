/*
 * Passes the first hit on to the authored calls, then to code listeners; later hits are ignored.
 */
#include "game/finales/BonusTrigger.h"

#include "engine/core/SceneObject.h"

namespace shardshot::EndGame {

void BonusTrigger::Describe(Fields& f) {
  f("hitCalls", hitCalls, NotEmpty());
  f("level", level, Between(0, 100));
}

void BonusTrigger::Hit() {
  if (_hit) return;
  // Set before the calls, so one that hits again cannot repeat them.
  _hit = true;
  for (const MessageCall& c : hitCalls)
    if (SceneObject* target = c.target.Get()) target->SendMessage(c.call, MessageArg(level));
  hitEvent.Invoke();
}

}  // namespace shardshot::EndGame
