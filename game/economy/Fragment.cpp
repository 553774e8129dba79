/*
 * Start launches a routine that waits, marks the piece counted, then raises the shared count.
 */
#include "game/economy/Fragment.h"

#include "game/economy/FragmentCounter.h"

namespace shardshot {

void Fragment::Start() { StartRoutine("Timer", Timer()); }

Routine Fragment::Timer() {
  co_await Wait::Seconds(HIDE_TIME);
  _counted = true;
  FragmentCounter::AddFragment();
}

}  // namespace shardshot
