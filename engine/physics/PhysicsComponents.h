#pragma once
// Makes the physics components known to templates by name.
namespace shardshot {

class ComponentRegistry;

/// Adds Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider and HingeJoint.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace shardshot
