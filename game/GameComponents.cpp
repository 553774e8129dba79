/*
 * Hands the game's level, player, screen and service component types to the component registry,
 * one Add call for each type.
 */
#include "game/GameComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/level/EcsStartup.h"
#include "game/level/GInvoke.h"
#include "game/level/LevelData.h"
#include "game/level/LevelManager.h"
#include "game/level/LocationSpawnerUc.h"
#include "game/level/PauseControllerUc.h"
#include "game/level/ShowEnvironmentUc.h"
#include "game/player/BulletUc.h"
#include "game/player/GunUc.h"
#include "game/player/ShotgunParticleUc.h"
#include "game/player/StartButtonUc.h"
#include "game/screens/EmitterUc.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/CameraShake.h"
#include "game/services/SoundManager.h"
#include "game/services/TremblingManager.h"

namespace shardshot {

// Add takes the type as a template argument and no instance, so nothing is created here. A further
// component type needs both its header above and its own Add call in this list.
void RegisterGameComponents(ComponentRegistry& registry) {
  registry.Add<GInvoke>();
  registry.Add<LevelData>();
  registry.Add<LevelManager>();
  registry.Add<LocationSpawnerUc>();
  registry.Add<ShowEnvironmentUc>();
  registry.Add<PauseControllerUc>();
  registry.Add<EcsStartup>();
  registry.Add<GunUc>();
  registry.Add<BulletUc>();
  registry.Add<ShotgunParticleUc>();
  registry.Add<StartButtonUc>();
  registry.Add<EmitterUc>();
  registry.Add<AnalyticsManager>();
  registry.Add<SoundManager>();
  registry.Add<TremblingManager>();
  registry.Add<CameraShake>();
}

}  // namespace shardshot
