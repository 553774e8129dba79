#pragma once
// Parameterless and one-argument events: an ordered listener list with add, remove all and
// invoke. Listeners run in the order added. A listener bound to an owner (a component or object)
// is never called once that owner is gone, and leaves the list then.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace shardshot {

template <typename... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  /// Adds a listener that runs for as long as the event exists.
  void AddListener(Listener listener) { _listeners.push_back({std::move(listener), std::nullopt}); }
  /// Adds a listener that stops when `ownerLife` expires (pass a component's Life()).
  void AddListener(std::weak_ptr<const void> ownerLife, Listener listener) {
    _listeners.push_back({std::move(listener), std::move(ownerLife)});
  }
  void RemoveAllListeners() { _listeners.clear(); }
  /// Calls every live listener in the order added, over the list as it was when the call
  /// began: listeners added or removed by a listener take effect at the next invoke.
  void Invoke(Args... args) {
    auto snapshot = _listeners;
    bool sawDead = false;
    for (auto& l : snapshot) {
      if (l.owner && l.owner->expired()) {
        sawDead = true;
        continue;
      }
      l.fn(args...);
    }
    if (sawDead) Prune();
  }
  /// Live listeners (owners still alive).
  size_t ListenerCount() const {
    size_t n = 0;
    for (auto& l : _listeners)
      if (!l.owner || !l.owner->expired()) ++n;
    return n;
  }

 private:
  struct Entry {
    Listener fn;
    std::optional<std::weak_ptr<const void>> owner;
  };
  void Prune() {
    std::erase_if(_listeners, [](const Entry& e) { return e.owner && e.owner->expired(); });
  }
  std::vector<Entry> _listeners;
};

}  // namespace shardshot
