/*
 * Passes the public physics interface on to the PhysicsWorldImpl that each world owns, which keeps
 * the Bullet side out of the public header. FixedStep simulates and then delivers contacts, and
 * BeforeSceneUnload resets the implementation. Components look up their world through For, which
 * returns null with a warning when the engine has no such module.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace shardshot {

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<PhysicsWorldImpl>()) {}

// Defined here because the unique_ptr needs the complete PhysicsWorldImpl to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Of(const Engine& engine) { return engine.GetModule<PhysicsWorld>(); }

PhysicsWorld* PhysicsWorld::For(const Component& component) {
  const Engine& engine = component.Object().GetEngine();
  PhysicsWorld* world = Of(engine);
  // Remembers the last engine warned about, so many components in one engine do not each log the
  // same line.
  static const Engine* warned = nullptr;
  if (!world && warned != &engine) {
    warned = &engine;
    Log::Warning("{} on '{}': the engine has no PhysicsWorld module, so physics components do nothing",
                 component.TypeName(), component.GetTransform().PathFromRoot());
  }
  return world;
}

void PhysicsWorld::FixedStep(Engine& engine, float dt) {
  _impl->Step(dt);
  // Call-ins run only after Step has returned, so game code does not change the world in the
  // middle of the simulation.
  _impl->DeliverContacts();
}

void PhysicsWorld::BeforeSceneUnload(Engine& engine) {
  _impl->Reset();
}

void PhysicsWorld::SetGravity(const Vec3& gravity) { _impl->SetGravity(gravity); }
const Vec3& PhysicsWorld::Gravity() const { return _impl->Gravity(); }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) { _impl->SetLayerCollision(a, b, collide); }
bool PhysicsWorld::LayersCollide(int a, int b) const { return _impl->LayersCollide(a, b); }
unsigned PhysicsWorld::CollisionMask(int layer) const { return _impl->CollisionMask(layer); }

void PhysicsWorld::SetQueriesHitTriggers(bool on) { _impl->SetQueriesHitTriggers(on); }
bool PhysicsWorld::QueriesHitTriggers() const { return _impl->QueriesHitTriggers(); }

size_t PhysicsWorld::BodyCount() const { return _impl->BodyCount(); }
size_t PhysicsWorld::ColliderCount() const { return _impl->ColliderCount(); }
size_t PhysicsWorld::AwakeBodyCount() const { return _impl->AwakeBodyCount(); }

}  // namespace shardshot
