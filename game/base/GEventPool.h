#pragma once
// The process-wide message bus keyed by exact event type. Scene components and systems use it
// for messages that cross between the entity world and the scene (achievements, pauses for
// reward panels, bombs, hostages). Delivery is synchronous. An event type nobody listens to is
// recorded; listeners that subscribe later receive later publishes of it.
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"

namespace shardshot {

class GEventPool {
 public:
  struct Listener {
    std::function<void(const void*)> call;  // takes the event object, converted to its type
    std::optional<std::weak_ptr<const void>> owner;
  };
  /// One registry entry per event type, in the order each type was first seen.
  struct EventStruct {
    std::type_index EventType;
    bool HasObject = false;       // created by a publish nobody listened to
    std::shared_ptr<const void> _eventObject;
    std::vector<Listener> _events;
  };

  /// Subscribes to events of exactly type T. An owned listener is never called once its owner
  /// (a component) is destroyed, and leaves the registry then.
  template <typename T>
  static void AddListener(const Component& owner, std::function<void(const T&)> listener) {
    Subscribe(typeid(T), Adapt<T>(std::move(listener)), owner.Life());
  }
  template <typename T>
  static void AddListener(std::function<void(const T&)> listener) {
    Subscribe(typeid(T), Adapt<T>(std::move(listener)), std::nullopt);
  }

  /// Publishes one event to the listeners of its exact type, in subscription order. An
  /// exception from a listener ends the delivery and reaches the caller.
  template <typename T>
  static void SendMessage(const T& uEvent) {
    Publish(typeid(T), &uEvent, [&] { return std::make_shared<const T>(uEvent); });
  }

  /// Empties the registry.
  static void Clear();
  static const std::vector<EventStruct>& UEvents();

 private:
  template <typename T>
  static std::function<void(const void*)> Adapt(std::function<void(const T&)> listener) {
    return [fn = std::move(listener)](const void* e) { fn(*static_cast<const T*>(e)); };
  }
  static void Subscribe(std::type_index type, std::function<void(const void*)> call,
                        std::optional<std::weak_ptr<const void>> owner);
  static void Publish(std::type_index type, const void* event,
                      const std::function<std::shared_ptr<const void>()>& keep);
};

}  // namespace shardshot
