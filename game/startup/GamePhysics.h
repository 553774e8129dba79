#pragma once
// The game's physics world, with its collision matrix: loose pieces land on the ground but pass
// through each other. A dead enemy sprays a hundred of them, and a minigun breaks one off every
// frame; piled up against each other they would cost most of a frame's physics. The game, its
// test level and its benchmarks all make their world here, so they measure the same physics.
#include <memory>

#include "engine/physics/PhysicsWorld.h"

namespace shardshot {

/// A physics world set up the way the game plays.
std::unique_ptr<PhysicsWorld> MakeGamePhysics();

}  // namespace shardshot
