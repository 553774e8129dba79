#include "game/GameComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/level/GInvoke.h"

namespace shardshot {

void RegisterGameComponents(ComponentRegistry& registry) { registry.Add<GInvoke>(); }

}  // namespace shardshot
