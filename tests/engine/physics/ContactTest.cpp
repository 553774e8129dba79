// Contact and trigger call-ins on both objects of a pair, and the layer collision matrix.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/SphereCollider.h"

using namespace shardshot;
using namespace shardshot::test;

namespace {

class ContactTest : public PhysicsFixture {};

// Destroys whatever touches its object, at once.
struct Crusher : Component {
  SHARDSHOT_COMPONENT(Crusher)
  void OnCollisionEnter(const Collision& c) override { Object().GetEngine().DestroyImmediate(*c.other); }
};

}  // namespace

TEST_F(ContactTest, TriggerEnterAndExitFireOnceOnBothSides) {
  SceneObject& zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
  zone.GetComponent<BoxCollider>()->SetIsTrigger(true);
  auto& zoneLog = zone.AddComponent<ContactLog>();
  SceneObject& ball = engine.CreateObject("Ball");
  // The zone spans x -1 to 1 and the ball's radius is 0.25, so they overlap while its centre is
  // between -1.25 and 1.25. At 5 m/s from -5 that is about 0.75 s to 1.25 s, well inside the 3 s
  // run.
  ball.GetTransform().SetPosition({-5, 0, 0});
  auto& sphere = ball.AddComponent<SphereCollider>(Vec3(0), 0.25f);
  Rigidbody& body = ball.AddComponent<Rigidbody>();
  auto& ballLog = ball.AddComponent<ContactLog>();
  body.SetUseGravity(false);
  body.SetVelocity({5, 0, 0});  // through the zone in 0.5 s
  RunSeconds(3);
  EXPECT_GT(ball.GetTransform().Position().x, 5) << "a trigger does not block";
  for (ContactLog* log : {&zoneLog, &ballLog}) {
    EXPECT_EQ(log->triggerEnters, 1);
    EXPECT_EQ(log->triggerExits, 1);
    EXPECT_GT(log->triggerStays, 10);
    EXPECT_EQ(log->enters, 0) << "no collision call-ins for a trigger pair";
  }
  ASSERT_EQ(zoneLog.triggerOthers.size(), 1u);
  EXPECT_EQ(zoneLog.triggerOthers[0], &sphere);
  EXPECT_EQ(ballLog.triggerOthers[0], zone.GetComponent<BoxCollider>());
}

TEST_F(ContactTest, ATriggerOnABodyMovesWithItAndSeesStaticVolumes) {
  SceneObject& zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
  zone.GetComponent<BoxCollider>()->SetIsTrigger(true);
  auto& zoneLog = zone.AddComponent<ContactLog>();
  // A kinematic carrier with a trigger child: kinematic triggers still meet static volumes.
  SceneObject& carrier = engine.CreateObject("Carrier");
  carrier.GetTransform().SetPosition({-4, 0, 0});
  Rigidbody& body = carrier.AddComponent<Rigidbody>();
  body.SetIsKinematic(true);
  SceneObject& sensor = engine.CreateObject("Sensor", &carrier.GetTransform());
  // Set 1 along z, the small box straddles the zone's face at z 1. The carrier has no collider of
  // its own, so each event must come from this child.
  sensor.GetTransform().SetLocalPosition({0, 0, 1});
  auto& sensorBox = sensor.AddComponent<BoxCollider>(Vec3(0), Vec3(0.2f));
  sensorBox.SetIsTrigger(true);
  auto& carrierLog = carrier.AddComponent<ContactLog>();
  // The collider sits on the child yet belongs to the parent's body, which is how the carrier's
  // log comes to hear of it.
  EXPECT_EQ(sensorBox.AttachedRigidbody(), &body);
  // 80 moves of 0.1 take the carrier from x -4 to 4. The sensor overlaps the zone from about -1.1
  // to 1.1, so it goes in once and out once, in steps too small to jump across.
  for (int i = 0; i < 80; ++i) {
    carrier.GetTransform().Translate({0.1f, 0, 0});
    RunSteps(1);
  }
  EXPECT_EQ(zoneLog.triggerEnters, 1);
  EXPECT_EQ(zoneLog.triggerExits, 1);
  EXPECT_EQ(carrierLog.triggerEnters, 1) << "the body's object hears of its child's trigger";
}

TEST_F(ContactTest, CollisionEnterReachesBothObjectsOnceWithTheContactFacts) {
  SceneObject& ground = Ground();
  auto& groundLog = ground.AddComponent<ContactLog>();
  Rigidbody& box = BodyBox("Box", {0, 2, 0}, Vec3(0.5f));
  auto& boxLog = box.Object().AddComponent<ContactLog>();
  RunSeconds(2);
  ASSERT_EQ(boxLog.enters, 1);
  ASSERT_EQ(groundLog.enters, 1);
  EXPECT_EQ(boxLog.exits, 0) << "resting is one long contact";
  // Each side gets its own view of the contact: other is the opposite object, and the normal
  // points toward the listener, so the two normals are opposite.
  const Collision& onBox = boxLog.collisions[0];
  EXPECT_EQ(onBox.other, &ground);
  EXPECT_EQ(onBox.otherCollider, ground.GetComponent<BoxCollider>());
  EXPECT_NEAR(onBox.normal.y, 1, 1e-3f) << "pointing from the ground toward the box";
  EXPECT_NEAR(onBox.point.y, 0, 0.05f);
  // The velocity is the other side's as seen from the listener, so a falling box hears a positive
  // y. With its underside at 1.75, a fall at 9.81 m/s² ends at about 5.9 m/s, above the 4 asked
  // for.
  EXPECT_GT(onBox.relativeVelocity.y, 4) << "the ground comes up at the falling box";
  EXPECT_GT(onBox.impulse, 0);
  const Collision& onGround = groundLog.collisions[0];
  EXPECT_EQ(onGround.other, &box.Object());
  EXPECT_NEAR(onGround.normal.y, -1, 1e-3f);
  // Lifted away, the contact ends once.
  box.GetTransform().SetPosition({0, 5, 0});
  RunSteps(2);
  EXPECT_EQ(boxLog.exits, 1);
  EXPECT_EQ(groundLog.exits, 1);
}

TEST_F(ContactTest, AnObjectThatLeavesTheWorldEndsItsContactsSilentlyAndEntersAgainOnReturn) {
  SceneObject& zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
  zone.GetComponent<BoxCollider>()->SetIsTrigger(true);
  auto& zoneLog = zone.AddComponent<ContactLog>();
  // Placed in the middle of the zone without gravity, the visitor stays put. Only switching it off
  // and on, or destroying it, can change the contact.
  Rigidbody& body = BodyBox("Visitor", {0, 0, 0}, Vec3(0.3f));
  body.SetUseGravity(false);
  RunSteps(2);
  ASSERT_EQ(zoneLog.triggerEnters, 1);
  body.Object().SetActive(false);
  RunSteps(2);
  EXPECT_EQ(zoneLog.triggerExits, 0);
  body.Object().SetActive(true);
  RunSteps(2);
  // The return counts as a new contact, so the total goes from 1 to 2 although the visitor never
  // moved.
  EXPECT_EQ(zoneLog.triggerEnters, 2);
  engine.DestroyImmediate(body.Object());
  RunSteps(2);
  EXPECT_EQ(zoneLog.triggerExits, 0);
}

TEST_F(ContactTest, ACallInThatDestroysTheOtherSideStopsItsLaterCallIns) {
  SceneObject& ground = Ground();
  // Added ahead of the log: with components called in that order, the box is already destroyed
  // when the log's turn comes.
  ground.AddComponent<Crusher>();
  auto& groundLog = ground.AddComponent<ContactLog>();
  // The boxes are 0.5 wide and 2 apart, so they touch the ground but never one another, and the
  // log must count exactly 3.
  for (int i = 0; i < 3; ++i) BodyBox("Box", {2.0f * i, 0.3f, 0}, Vec3(0.5f));
  RunSeconds(0.5f);
  EXPECT_EQ(engine.Find("Box"), nullptr);
  EXPECT_EQ(groundLog.enters, 3) << "the rest of the ground's components still hear of each box";
  RunSteps(2);
  EXPECT_EQ(world->BodyCount(), 0u);
  EXPECT_EQ(groundLog.exits, 0);
}

TEST_F(ContactTest, DebrisLandsOnTheGroundButPassesEverythingElse) {
  Ground();
  StaticBox("Shelf", {0, 2, 0}, {4, 0.2f, 4});
  Rigidbody& debris = BodyBox("Debris", {0, 4, 0}, Vec3(0.2f), 1, Layers::Debris);
  // Made as debris and moved to Default below, so it also shows that a layer set after creation
  // counts. It stands at z 3, clear of the first shelf, which ends at z 2.
  Rigidbody& crate = BodyBox("Crate", {0, 4, 3}, Vec3(0.2f), 1, Layers::Debris);
  crate.Object().SetLayer(Layers::Default);
  StaticBox("Shelf2", {0, 2, 3}, {1, 0.2f, 1});
  RunSeconds(2);
  // Half of the 0.2 box gives a rest height of 0.1 on the ground. The crate rests on a shelf whose
  // top is at 2.1, hence 2.2.
  EXPECT_NEAR(debris.GetTransform().Position().y, 0.1f, 0.02f) << "through the shelf onto the ground";
  EXPECT_NEAR(crate.GetTransform().Position().y, 2.2f, 0.02f) << "an ordinary box stops on its shelf";

  // Starts below the shelf and above the first piece, which fills y 0 to 0.2, so it comes to rest
  // at 0.3.
  Rigidbody& chip = BodyBox("Chip", {0, 0.5f, 0}, Vec3(0.2f), 1, Layers::Debris);
  RunSeconds(1);
  EXPECT_NEAR(chip.GetTransform().Position().y, 0.3f, 0.03f) << "debris stacks on debris";

  EXPECT_FALSE(world->LayersCollide(Layers::Debris, Layers::Default));
  EXPECT_FALSE(world->LayersCollide(Layers::Debris, Layers::Enemy));
  EXPECT_TRUE(world->LayersCollide(Layers::Debris, Layers::Ground));
  EXPECT_TRUE(world->LayersCollide(Layers::Debris, Layers::Debris));
  EXPECT_TRUE(world->LayersCollide(Layers::Enemy, Layers::Default));
}

TEST_F(ContactTest, ChangingTheMatrixOrALayerTakesEffectAtTheNextStep) {
  // The shelf's top is at 0.1 and the box is 0.4 high, so 0.3 is exactly its resting height.
  StaticBox("Shelf", {0, 0, 0}, {4, 0.2f, 4}, Layers::Enemy);
  Rigidbody& box = BodyBox("Box", {0, 0.3f, 0}, Vec3(0.4f));
  RunSeconds(0.5f);
  EXPECT_NEAR(box.GetTransform().Position().y, 0.3f, 0.02f);
  world->SetLayerCollision(Layers::Default, Layers::Enemy, false);
  RunSeconds(0.5f);
  // Half a second of free fall covers about 1.2 m, which takes the box from 0.3 well past -0.5.
  EXPECT_LT(box.GetTransform().Position().y, -0.5f);
  // The pair collides again and the box goes back to its start at rest, so only the change of
  // layer can let it through the second time.
  world->SetLayerCollision(Layers::Default, Layers::Enemy, true);
  box.GetTransform().SetPosition({0, 0.3f, 0});
  box.SetVelocity(Vec3(0));
  box.Object().SetLayer(Layers::Debris);
  RunSeconds(0.5f);
  EXPECT_LT(box.GetTransform().Position().y, -0.5f) << "as debris it passes the enemy layer";
}

TEST_F(ContactTest, TheMatrixKeepsDebrisOffTheAimRay) {
  StaticBox("Target", {0, 0, 10}, {2, 2, 0.5f}, Layers::Enemy);
  Rigidbody& debris = BodyBox("Debris", {0, 0, 5}, Vec3(0.5f), 1, Layers::Debris);
  debris.SetUseGravity(false);
  RunSteps(1);
  // The aim ray looks for what the player's own layer collides with.
  unsigned aim = world->CollisionMask(Layers::Default);
  auto hit = Physics::Raycast(Vec3(0), {0, 0, 1}, 50, aim);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->Name(), "Target");
  // The target is 0.5 deep around z 10, so its near face is at 9.75.
  EXPECT_NEAR(hit->distance, 9.75f, 1e-3f);
  // The same ray over all layers stops at the debris, which proves that it stood in the way and
  // that the mask made the difference.
  EXPECT_EQ(Physics::Raycast(Vec3(0), {0, 0, 1}, 50, Layers::All)->object->Name(), "Debris");
}
