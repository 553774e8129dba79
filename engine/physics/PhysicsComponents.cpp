/*
 * Lists the concrete physics component types for a registry, one Add per type. The component
 * headers are included here, so a caller of the function needs only its small declaration.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace shardshot {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Add<Rigidbody>();
  registry.Add<BoxCollider>();
  registry.Add<SphereCollider>();
  registry.Add<CapsuleCollider>();
  registry.Add<MeshCollider>();
  registry.Add<HingeJoint>();
}

}  // namespace shardshot
