/*
 * Turns off only the debris-against-debris pair; other pairs stay as PhysicsWorld's constructor
 * set them.
 */
#include "game/startup/GamePhysics.h"

#include "engine/core/Layers.h"

namespace shardshot {

std::unique_ptr<PhysicsWorld> MakeGamePhysics() {
  auto physics = std::make_unique<PhysicsWorld>();
  physics->SetLayerCollision(Layers::Debris, Layers::Debris, false);
  return physics;
}

}  // namespace shardshot
