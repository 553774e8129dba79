// One world per scene, the registry of physics components, and authored fields.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/SphereCollider.h"

using namespace shardshot;
using namespace shardshot::test;

namespace {
class PhysicsSceneTest : public PhysicsFixture {};
}  // namespace

// Wall and Keeper stand in for what a scene leaves behind: the first must go with "Level", the
// second must be carried into the new world, and gravity must return to its default.
TEST_F(PhysicsSceneTest, EachSceneGetsAFreshWorldAndSurvivorsComeAlong) {
  engine.SetBuildScenes({"Level", "Next"});
  // The loader fills "Next" alone. "Level" loads empty, so the test puts its boxes in by hand
  // after the load.
  engine.SetSceneLoader([this](Engine& e, const std::string& name) {
    if (name == "Next") StaticBox("NextWall", {0, 0, 8}, Vec3(1));
  });
  ASSERT_TRUE(engine.LoadSceneNow("Level"));
  // A gravity unlike the default, so that the reset after the second load can be seen.
  world->SetGravity({0, -6, 0});
  StaticBox("Wall", {0, 0, 5}, Vec3(1));
  SceneObject& keeper = StaticBox("Keeper", {3, 0, 5}, Vec3(1));
  keeper.DontDestroyOnLoad();
  RunSteps(1);
  ASSERT_EQ(world->ColliderCount(), 2u);
  ASSERT_TRUE(engine.LoadSceneNow("Next"));
  EXPECT_EQ(world->Gravity(), PhysicsWorld::kDefaultGravity);
  // Wall stood at z = 5 on this same ray, in front of NextWall at z = 8, so a hit on NextWall also
  // shows that Wall is gone.
  EXPECT_EQ(Physics::Raycast(Vec3(0), {0, 0, 1}, 20)->object->Name(), "NextWall");
  EXPECT_TRUE(Physics::Raycast({3, 0, 0}, {0, 0, 1}, 20)) << "the surviving object is in the new world";
  EXPECT_EQ(world->ColliderCount(), 2u);
}

TEST_F(PhysicsSceneTest, EveryPhysicsComponentIsRegisteredByName) {
  ComponentRegistry registry;
  RegisterPhysicsComponents(registry);
  for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "HingeJoint"}) {
    // The name is checked both ways: the registry must know it, and the component made from it
    // must report the same one.
    auto c = registry.Create(name);
    ASSERT_TRUE(c) << name;
    EXPECT_STREQ(c->TypeName(), name);
  }
}

TEST_F(PhysicsSceneTest, AuthoredFieldsReachTheSimulation) {
  ContentErrors errors;
  nlohmann::json boxJson = {{"center", {0, 1, 0}}, {"size", {2, 0.5, 2}}, {"isTrigger", false}};
  nlohmann::json bodyJson = {{"mass", 3}, {"useGravity", false}, {"isKinematic", true}, {"drag", 1.5}};
  SceneObject& o = engine.CreateObject("Authored");
  engine.StartBatch();  // as a template does: fields first, call-ins after
  auto& box = o.AddComponent<BoxCollider>();
  auto& body = o.AddComponent<Rigidbody>();
  Fields boxFields(boxJson, "test.json", "components[0]", errors);
  box.Describe(boxFields);
  Fields bodyFields(bodyJson, "test.json", "components[1]", errors);
  body.Describe(bodyFields);
  engine.EndBatch(o);
  ASSERT_TRUE(errors.Empty());
  EXPECT_EQ(box.Size(), Vec3(2, 0.5f, 2));
  EXPECT_EQ(body.Mass(), 3);
  EXPECT_TRUE(body.IsKinematic());
  EXPECT_EQ(body.Drag(), 1.5f);
  auto hit = Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit);
  // The box is centred 1 above the object and is 0.5 high, so its top is at 1.25, and the ray from
  // y = 5 travels 3.75.
  EXPECT_NEAR(hit->distance, 5 - 1.25f, 1e-3f);
  RunSeconds(0.5f);
  // Exact equality holds because a kinematic body without gravity is never moved by the steps.
  EXPECT_EQ(o.GetTransform().Position(), Vec3(0));
}

// A plain TEST, since the fixture would add a PhysicsWorld. Three physics components are added
// here, yet the complaint must come once, naming the first of them.
TEST(PhysicsWithoutWorld, AnEngineWithoutThePhysicsModuleSaysSoOnce) {
  LogCapture log;
  Engine engine;
  SceneObject& o = engine.CreateObject("Crate");
  o.AddComponent<BoxCollider>();
  Rigidbody& body = o.AddComponent<Rigidbody>();
  engine.CreateObject("Other").AddComponent<SphereCollider>();
  EXPECT_EQ(log.Count("the engine has no PhysicsWorld module"), 1);
  EXPECT_TRUE(log.Contains("BoxCollider on 'Crate'"));
  body.AddForce({1, 0, 0});
  engine.RunFrames(3);
  EXPECT_EQ(o.GetTransform().Position(), Vec3(0));
  // Components without a world stay quiet and still, but asking for the world directly throws.
  EXPECT_THROW(Physics::World(), std::logic_error);
}
