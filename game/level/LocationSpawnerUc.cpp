/*
 * Loads the location LevelManager chose and instantiates it unrotated at the origin.
 * LevelManager's Awake must have run first, and a failed load is logged rather than thrown.
 */
#include "game/level/LocationSpawnerUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/level/LevelManager.h"

namespace shardshot {

void LocationSpawnerUc::Start() {
  TemplateRef location = LevelManager::Instance().GetLocationTemplate();
  auto t = Resources::Current().Load(location);
  if (!t) {
    Log::Error("LocationSpawnerUc: the location '{}' did not load; the level has no scenery", location.name);
    return;
  }
  t->Instantiate(Object().GetEngine(), Vec3(0), math::Identity());
}

}  // namespace shardshot
