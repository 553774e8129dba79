/*
 * Keeps one registry entry per event type and delivers each publish synchronously to that entry's
 * listeners. Subscribe and Publish both search the registry by type and drop listeners whose owner
 * has expired before using the entry.
 */
#include "game/base/GEventPool.h"

namespace shardshot {

namespace {
std::vector<GEventPool::EventStruct>& Registry() {
  static std::vector<GEventPool::EventStruct> registry;
  return registry;
}

// A listener subscribed without an owner never counts as dead.
bool Dead(const GEventPool::Listener& l) { return l.owner && l.owner->expired(); }
}  // namespace

const std::vector<GEventPool::EventStruct>& GEventPool::UEvents() { return Registry(); }

void GEventPool::Clear() { Registry().clear(); }

void GEventPool::Subscribe(std::type_index type, std::function<void(const void*)> call,
                           std::optional<std::weak_ptr<const void>> owner) {
  auto& reg = Registry();
  for (auto& entry : reg)
    if (entry.EventType == type) {
      std::erase_if(entry._events, Dead);
      entry._events.push_back({std::move(call), std::move(owner)});
      return;
    }
  reg.push_back({type, false, nullptr, {}});
  reg.back()._events.push_back({std::move(call), std::move(owner)});
}

void GEventPool::Publish(std::type_index type, const void* event,
                         const std::function<std::shared_ptr<const void>()>& keep) {
  auto& reg = Registry();
  for (size_t e = 0; e < reg.size(); ++e) {
    if (reg[e].EventType != type) continue;
    std::erase_if(reg[e]._events, Dead);
    // Listeners may subscribe during delivery (the registry can grow): index afresh each time,
    // and call only those that were subscribed when the publish began.
    size_t count = reg[e]._events.size();
    for (size_t i = 0; i < count; ++i) {
      // The copy keeps the function alive while it runs, since a subscription made inside the call
      // can reallocate the list.
      Listener l = reg[e]._events[i];
      if (Dead(l)) continue;
      l.call(event);
    }
    return;
  }
  // Only this first, unheard publish copies the event; a later subscriber joins the entry without
  // being sent it.
  reg.push_back({type, true, keep(), {}});
}

}  // namespace shardshot
