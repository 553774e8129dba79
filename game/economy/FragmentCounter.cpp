/*
 * Each change updates the shared count before raising the event, so listeners read the new value.
 */
#include "game/economy/FragmentCounter.h"

namespace shardshot {

void FragmentCounter::AddFragment() {
  ++_fragments;
  refreshMoneyEvent.Invoke();
}

void FragmentCounter::SubFragment() {
  --_fragments;
  refreshMoneyEvent.Invoke();
}

void FragmentCounter::ClearFragments() {
  _fragments = 0;
  refreshMoneyEvent.Invoke();
}

}  // namespace shardshot
