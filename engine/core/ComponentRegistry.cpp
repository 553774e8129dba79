/*
 * Makes components by running the factory stored under a name, with one shared registry built on
 * first use.
 */
#include "engine/core/ComponentRegistry.h"

namespace shardshot {

std::shared_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
  auto it = _factories.find(name);
  return it == _factories.end() ? nullptr : it->second();
}

ComponentRegistry& ComponentRegistry::Global() {
  static ComponentRegistry registry;
  return registry;
}

}  // namespace shardshot
