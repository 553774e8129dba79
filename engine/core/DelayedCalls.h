#pragma once
// Actions that run once on the main thread after a real-time delay. The frame checks the
// deadlines after the routines; a delay rounds down to whole milliseconds, so 0.0004 s is 0 and
// runs at the next check. An action bound to an owner is dropped if the owner is gone by then.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace shardshot {

class Clock;

class DelayedCalls {
 public:
  explicit DelayedCalls(const Clock& clock) : _clock(&clock) {}
  void SetClock(const Clock& clock) { _clock = &clock; }

  /// Schedules `action` after `delaySeconds` of real time.
  void Delay(std::function<void()> action, float delaySeconds);
  /// Schedules `action`; it is skipped if `ownerLife` has expired when it comes due.
  void Delay(std::weak_ptr<const void> ownerLife, std::function<void()> action, float delaySeconds);
  /// Runs every action whose deadline has passed, over a snapshot: actions scheduled by these
  /// actions wait for a later check.
  void RunDue();
  size_t Pending() const { return _pending.size(); }
  void Clear() { _pending.clear(); }

 private:
  struct Call {
    long long deadlineMs;
    std::function<void()> action;
    std::optional<std::weak_ptr<const void>> owner;
  };
  long long NowMs() const;
  const Clock* _clock;
  std::vector<Call> _pending;
};

}  // namespace shardshot
