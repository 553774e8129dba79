#pragma once
// A small physics scene on a real engine: a ground slab, helpers that add boxes and bodies, and
// stepping by whole physics steps (each headless frame runs at most one).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace shardshot::test {

/// Counts the engine's fixed steps.
class StepCounter : public EngineModule {
 public:
  int steps = 0;
  void FixedStep(Engine&, float) override { ++steps; }
};

/// Writes down every contact and trigger call-in its object receives.
class ContactLog : public Component {
  SHARDSHOT_COMPONENT(ContactLog)
 public:
  int enters = 0, stays = 0, exits = 0;
  int triggerEnters = 0, triggerStays = 0, triggerExits = 0;
  std::vector<Collision> collisions;  // enter call-ins, in order
  std::vector<Component*> triggerOthers;
  void OnCollisionEnter(const Collision& c) override {
    ++enters;
    collisions.push_back(c);
  }
  void OnCollisionStay(const Collision&) override { ++stays; }
  void OnCollisionExit(const Collision&) override { ++exits; }
  void OnTriggerEnter(Component& other) override {
    ++triggerEnters;
    triggerOthers.push_back(&other);
  }
  void OnTriggerStay(Component&) override { ++triggerStays; }
  void OnTriggerExit(Component&) override { ++triggerExits; }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() {
    Log::SetQuiet(true);
    auto physics = std::make_unique<PhysicsWorld>();
    world = physics.get();
    engine.AddModule(std::move(physics));
    auto counter = std::make_unique<StepCounter>();
    steps = counter.get();
    engine.AddModule(std::move(counter));
  }

  /// A static box collider on its own object.
  SceneObject& StaticBox(const std::string& name, const Vec3& center, const Vec3& size, int layer = Layers::Default) {
    SceneObject& o = engine.CreateObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(center);
    o.AddComponent<BoxCollider>(Vec3(0), size);
    return o;
  }

  /// The ground: a wide slab on the ground layer whose top is at y = 0.
  SceneObject& Ground() { return StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40}, Layers::Ground); }

  /// A dynamic box body.
  Rigidbody& BodyBox(const std::string& name, const Vec3& center, const Vec3& size = Vec3(1), float mass = 1,
                     int layer = Layers::Default) {
    SceneObject& o = engine.CreateObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(center);
    o.AddComponent<BoxCollider>(Vec3(0), size);
    Rigidbody& body = o.AddComponent<Rigidbody>();
    body.SetMass(mass);
    return body;
  }

  /// Runs whole frames until `count` more physics steps have happened.
  void RunSteps(int count) {
    int target = steps->steps + count;
    while (steps->steps < target) engine.Step();
  }
  void RunSeconds(float seconds) { RunSteps(static_cast<int>(seconds / Time::kFixedDeltaTime + 0.5f)); }

  Engine engine;
  PhysicsWorld* world = nullptr;
  StepCounter* steps = nullptr;
};

}  // namespace shardshot::test
