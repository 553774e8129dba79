/*
 * Keeps pending actions with deadlines in whole clock milliseconds and runs the due ones when
 * RunDue is called.
 */
#include "engine/core/DelayedCalls.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace shardshot {

long long DelayedCalls::NowMs() const {
  // The small addition absorbs rounding error: a reading of 15.9999999999 ms counts as 16, not 15.
  return static_cast<long long>(std::floor(_clock->Now() * 1000.0 + 1e-6));
}

void DelayedCalls::Delay(std::function<void()> action, float delaySeconds) {
  long long ms = static_cast<long long>(std::trunc(static_cast<double>(delaySeconds) * 1000.0));
  _pending.push_back({NowMs() + (ms < 0 ? 0 : ms), std::move(action), std::nullopt});
}

void DelayedCalls::Delay(std::weak_ptr<const void> ownerLife, std::function<void()> action,
                         float delaySeconds) {
  Delay(std::move(action), delaySeconds);
  // The other overload has just appended the call, so it is the last one.
  _pending.back().owner = std::move(ownerLife);
}

void DelayedCalls::RunDue() {
  long long now = NowMs();
  std::vector<Call> due;
  for (auto it = _pending.begin(); it != _pending.end();) {
    if (it->deadlineMs <= now) {
      due.push_back(std::move(*it));
      it = _pending.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& call : due) {
    // Checked at each call's turn, so an owner destroyed by an earlier action of this batch still
    // cancels its own.
    if (call.owner && call.owner->expired()) continue;
    try {
      call.action();
    } catch (const std::exception& e) {
      Log::Error("A delayed call failed: {}", e.what());
    }
  }
}

}  // namespace shardshot
