#pragma once
// Adds every game component type to the registry, so content can name them.

namespace shardshot {
class ComponentRegistry;
void RegisterGameComponents(ComponentRegistry& registry);
}  // namespace shardshot
