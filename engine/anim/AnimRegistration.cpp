/*
 * Connects the animation classes to the engine's registries, so that templates can create them by
 * name.
 */
#include "engine/anim/AnimRegistration.h"

#include "engine/anim/AnimClipPlayer.h"
#include "engine/anim/AnimController.h"
#include "engine/anim/RagdollPuppet.h"
#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/anim/VoxelHumanoid.h"

namespace shardshot {

void RegisterAnimComponents(ComponentRegistry& registry) {
  registry.Add<AnimController>();
  registry.Add<AnimClipPlayer>();
  registry.Add<SkinnedMeshRenderer>();
  registry.Add<RagdollPuppet>();
}

void RegisterAnimBuilders() {
  // The builder captures nothing, so it can be kept for any length of time; faults found while
  // building go to the caller's list.
  TemplateBuilders::Add("VoxelHumanoid", [](const nlohmann::json& params, const std::string& file,
                                            const std::string& path, ContentErrors& errors) {
    return VoxelHumanoid::Build(params, file, path, errors);
  });
}

}  // namespace shardshot
