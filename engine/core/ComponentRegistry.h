#pragma once
// Component types by name, so templates can create them. Each engine module and the game add
// their types once at start-up (RegisterPhysicsComponents(registry), ...).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace shardshot {

class ComponentRegistry {
 public:
  using Factory = std::function<std::shared_ptr<Component>()>;

  /// Adds T under T::kTypeName; T must be default constructible.
  template <typename T>
  void Add() {
    _factories[T::kTypeName] = [] { return std::make_shared<T>(); };
  }
  void Add(std::string name, Factory factory) { _factories[std::move(name)] = std::move(factory); }
  /// A new component of the named type, or nullptr for an unknown name.
  std::shared_ptr<Component> Create(std::string_view name) const;
  bool Has(std::string_view name) const { return _factories.find(name) != _factories.end(); }

  /// The process-wide registry.
  static ComponentRegistry& Global();

 private:
  std::map<std::string, Factory, std::less<>> _factories;
};

}  // namespace shardshot
