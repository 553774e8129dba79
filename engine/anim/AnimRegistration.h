#pragma once
// Makes the animation module's components and builders known to templates.
#include "engine/core/ComponentRegistry.h"

namespace shardshot {

/// Adds AnimController, AnimClipPlayer, SkinnedMeshRenderer and RagdollPuppet.
void RegisterAnimComponents(ComponentRegistry& registry);
/// Adds the "VoxelHumanoid" template builder.
void RegisterAnimBuilders();

}  // namespace shardshot
