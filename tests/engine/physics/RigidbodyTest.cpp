// Bodies: falling and resting, kinematic bodies, the force modes, explosions, drag, frozen
// rotation, sleeping, continuous collision, compound shapes and bodies under parents.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

using namespace shardshot;
using namespace shardshot::test;

namespace {

// A cube centred on the origin. The bits of i pick the corner, bit 0 for x, bit 1 for y and bit 2
// for z: with size 0.4, i = 5 gives (0.2, -0.2, 0.2). The indices list two triangles for each of
// the six faces.
std::shared_ptr<Mesh> CubeMesh(float size) {
  auto mesh = std::make_shared<Mesh>();
  float h = size / 2;
  for (int i = 0; i < 8; ++i) mesh->positions.push_back({(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h});
  mesh->indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  mesh->RecalculateBounds();
  return mesh;
}

// The shape's name selects the branch in the test that builds the collider, so a new case needs a
// branch there too.
struct RestCase {
  const char* shape;
  float restingHeight;  // of the object's origin above the ground
};
// GoogleTest finds this by the argument's type and prints the shape's name in failures instead of
// raw bytes.
void PrintTo(const RestCase& c, std::ostream* out) { *out << c.shape; }

class FallingShape : public PhysicsFixture, public ::testing::WithParamInterface<RestCase> {};

}  // namespace

// Each shape is dropped from the same height and must settle with its lowest point on y = 0, which
// shows that its size, scale and offset all reached the simulation.
TEST_P(FallingShape, ComesToRestOnTheGround) {
  Ground();
  SceneObject& o = engine.CreateObject("Falling");
  o.GetTransform().SetPosition({0, 3, 0});
  // Copied into a std::string so that the comparisons below compare text and not pointers.
  std::string shape = GetParam().shape;
  if (shape == "box") o.AddComponent<BoxCollider>(Vec3(0), Vec3(0.5f));
  if (shape == "sphere") o.AddComponent<SphereCollider>(Vec3(0), 0.3f);
  if (shape == "capsule") o.AddComponent<CapsuleCollider>(Vec3(0), 0.2f, 1.0f, 1);  // stands on a cap
  // The hull's half height is 0.2, and the allowed error of 0.03 below leaves room for collision
  // margins.
  if (shape == "hull") o.AddComponent<MeshCollider>(CubeMesh(0.4f));
  if (shape == "scaled box") {
    // Scale 2 on a box of 0.5 gives a side of 1, so the origin rests at 0.5.
    o.GetTransform().SetLocalScale(Vec3(2));
    o.AddComponent<BoxCollider>(Vec3(0), Vec3(0.5f));
  }
  // The box hangs 1 above the origin and its underside is at 1 - 0.25 = 0.75, so the origin itself
  // comes to rest below the ground, at -0.75.
  if (shape == "offset box") o.AddComponent<BoxCollider>(Vec3(0, 1, 0), Vec3(0.5f));
  Rigidbody& body = o.AddComponent<Rigidbody>();
  body.SetFreezeRotation(true);  // the capsule would topple
  // The fall takes less than one second; the rest of the time is for settling.
  RunSeconds(3);
  EXPECT_NEAR(o.GetTransform().Position().y, GetParam().restingHeight, 0.03f) << shape;
  EXPECT_NEAR(o.GetTransform().Position().x, 0, 0.01f) << shape;
  EXPECT_LT(glm::length(body.Velocity()), 0.05f) << shape;
}

// The heights are the distance from the origin down to the shape's lowest point, such as 0.5 for
// an upright capsule of height 1.
INSTANTIATE_TEST_SUITE_P(Shapes, FallingShape,
                         ::testing::Values(RestCase{"box", 0.25f}, RestCase{"sphere", 0.3f},
                                           RestCase{"capsule", 0.5f}, RestCase{"hull", 0.2f},
                                           RestCase{"scaled box", 0.5f}, RestCase{"offset box", -0.75f}),
                         [](const auto& info) {
                           std::string n = info.param.shape;
                           // GoogleTest accepts letters, digits and underscores in these names, so
                           // "scaled box" has to become "scaled_box".
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return n;
                         });

namespace {
class RigidbodyTest : public PhysicsFixture {};
}  // namespace

// A sleeping body is not simulated, so losing its support has to wake it, or it would hang in the
// air.
TEST_F(RigidbodyTest, ARestingBodyFallsAsleepAndWakesWhenItsGroundGoes) {
  SceneObject& ground = Ground();
  // Placed exactly at its resting height, so it has nothing to do but fall asleep.
  Rigidbody& box = BodyBox("Box", {0, 0.5f, 0});
  RunSeconds(4);
  ASSERT_TRUE(box.IsSleeping());
  ground.GetComponent<BoxCollider>()->SetEnabled(false);
  RunSeconds(0.5f);
  EXPECT_FALSE(box.IsSleeping());
  // Half a second of free fall is about 1.2 units, which takes the box from 0.5 to below -0.5.
  EXPECT_LT(box.GetTransform().Position().y, -0.5f);
}

// The count must leave out kinematic, destroyed and sleeping bodies, and take sleepers in again
// once they wake.
TEST_F(RigidbodyTest, AwakeBodiesAreTheMovingOnesNotYetAsleep) {
  SceneObject& ground = Ground();
  BodyBox("Resting", {0, 0.5f, 0});
  BodyBox("Dropped", {3, 2, 0});
  SceneObject& platform = StaticBox("Platform", {-3, 2, 0}, {2, 0.2f, 2});
  platform.AddComponent<Rigidbody>().SetIsKinematic(true);
  // Destroyed while still awake below, so the count can only reach 0 if a removed body stops
  // counting.
  SceneObject& gone = BodyBox("Gone", {6, 2, 0}).Object();
  RunSteps(1);
  // The three are Resting, Dropped and Gone. Resting counts although it lies still, as it has not
  // had time to fall asleep.
  EXPECT_EQ(world->AwakeBodyCount(), 3u) << "every moving body starts awake; the kinematic one never counts";
  engine.Destroy(gone);
  RunSeconds(4);
  EXPECT_EQ(world->AwakeBodyCount(), 0u) << "both came to rest and fell asleep";
  ground.GetComponent<BoxCollider>()->SetEnabled(false);
  RunSeconds(0.5f);
  EXPECT_EQ(world->AwakeBodyCount(), 2u) << "the ground went: both fall again";
}

// Two bodies of mass 50 load the platform, one from above and one from the side, and it must not
// shift or turn at all.
TEST_F(RigidbodyTest, AKinematicBodyNeitherFallsNorIsPushed) {
  Ground();
  SceneObject& platform = StaticBox("Platform", {0, 2, 0}, {2, 0.2f, 2});
  Rigidbody& kinematic = platform.AddComponent<Rigidbody>();
  kinematic.SetIsKinematic(true);
  Rigidbody& dropped = BodyBox("Dropped", {0, 4, 0}, Vec3(0.5f), 50);
  Rigidbody& rammer = BodyBox("Rammer", {-3, 2, 0}, Vec3(0.4f), 50);
  rammer.SetUseGravity(false);
  // Sent at the platform's left edge, at x = -1, in line with its middle height.
  rammer.SetVelocity({10, 0, 0});
  RunSeconds(2);
  EXPECT_NEAR(glm::length(platform.GetTransform().Position() - Vec3(0, 2, 0)), 0, 1e-5f);
  EXPECT_NEAR(math::Angle(platform.GetTransform().Rotation(), math::Identity()), 0, 1e-3f);
  // The heavy box came to rest on top of it; the rammer stopped at its side.
  EXPECT_NEAR(dropped.GetTransform().Position().y, 2 + 0.1f + 0.25f, 0.03f);
  // Its centre must still be left of the edge, so it did not pass through.
  EXPECT_LT(rammer.GetTransform().Position().x, -1.0f);
}

// There are two ways to move a kinematic body: setting its transform puts it in the new place,
// while MovePosition carries it there during the step and pushes what it meets.
TEST_F(RigidbodyTest, AKinematicBodyFollowsItsTransformAndMovePositionPushes) {
  SceneObject& paddle = StaticBox("Paddle", {0, 0, 0}, {0.2f, 1, 1});
  Rigidbody& kinematic = paddle.AddComponent<Rigidbody>();
  kinematic.SetIsKinematic(true);
  Rigidbody& ball = BodyBox("Ball", {1, 0, 0}, Vec3(0.5f));
  ball.SetUseGravity(false);
  RunSteps(1);
  // Moved by its transform: taken in at the next step.
  paddle.GetTransform().SetPosition({0, 0, 5});
  RunSteps(1);
  // The paddle is 0.2 thick, so its face is at x = -0.1, and the ray from -2 travels 1.9. The
  // world has followed the transform.
  EXPECT_NEAR(Physics::Raycast({-2, 0, 5}, {1, 0, 0}, 10)->distance, 1.9f, 0.01f);
  paddle.GetTransform().SetPosition({0, 0, 0});
  RunSteps(1);
  // MovePosition: the transform gets there with the step, and what is in the way is pushed.
  for (int i = 1; i <= 20; ++i) {
    // A target of 0.05 further each step, which is 2.5 units per second.
    kinematic.MovePosition({0.05f * i, 0, 0});
    // The call just records the target: before the step the transform is still at the last one.
    EXPECT_NEAR(paddle.GetTransform().Position().x, 0.05f * (i - 1), 1e-5f);
    RunSteps(1);
    EXPECT_NEAR(paddle.GetTransform().Position().x, 0.05f * i, 1e-5f);
  }
  // The paddle ends at x = 1 with its face at 1.1, so a ball with a half width of 0.25 must be
  // past 1.35.
  EXPECT_GT(ball.GetTransform().Position().x, 1.0f + 0.1f + 0.25f);
  // The ball has to gain speed from the paddle's motion, and not merely be shifted out of an
  // overlap.
  EXPECT_GT(ball.Velocity().x, 0.5f);
}

namespace {

// One push and the velocity it must give after a single step, worked out by hand from the mode's
// formula.
struct ForceCase {
  ForceMode mode;
  Vec3 push;
  float mass;
  Vec3 velocityAfterOneStep;
};
void PrintTo(const ForceCase& c, std::ostream* out) {
  *out << "mode " << static_cast<int>(c.mode) << ", mass " << c.mass;
}

// Each case runs on a new fixture, and so in a world of its own.
class ForceModes : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

}  // namespace

// Checks when a push acts, how large it is for each mode, and that it is used up after one step.
TEST_P(ForceModes, OneStepGivesTheVelocityAndMoveOfTheFormula) {
  const ForceCase& c = GetParam();
  Rigidbody& body = BodyBox("Body", Vec3(0), Vec3(1), c.mass);
  body.SetUseGravity(false);
  RunSteps(1);
  body.AddForce(c.push, c.mode);
  EXPECT_EQ(body.Velocity(), Vec3(0)) << "forces are taken at the next step";
  RunSteps(1);
  const float dt = Time::kFixedDeltaTime;
  EXPECT_NEAR(glm::length(body.Velocity() - c.velocityAfterOneStep), 0, 1e-4f);
  // The step moves the body with its new velocity.
  EXPECT_NEAR(glm::length(body.GetTransform().Position() - c.velocityAfterOneStep * dt), 0, 1e-5f);
  RunSteps(1);
  // If the push were not cleared, the first case would reach 0.2 here instead of staying at 0.1.
  EXPECT_NEAR(glm::length(body.Velocity() - c.velocityAfterOneStep), 0, 1e-4f) << "a push lasts one step";
}

// F = 10 N on 2 kg for 0.02 s: 0.1 u/s. Acceleration 10 for 0.02 s: 0.2 u/s whatever the mass.
// An impulse of 10 N s on 2 kg: 5 u/s. A velocity change of 10 u/s: 10 u/s whatever the mass.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         ::testing::Values(ForceCase{ForceMode::Force, {10, 0, 0}, 2, {0.1f, 0, 0}},
                                           ForceCase{ForceMode::Acceleration, {0, 10, 0}, 2, {0, 0.2f, 0}},
                                           ForceCase{ForceMode::Impulse, {0, 0, 10}, 2, {0, 0, 5}},
                                           ForceCase{ForceMode::VelocityChange, {10, 0, 0}, 2, {10, 0, 0}},
                                           ForceCase{ForceMode::Force, {10, 0, 0}, 0.5f, {0.4f, 0, 0}},
                                           ForceCase{ForceMode::Impulse, {0, 0, 10}, 0.5f, {0, 0, 20}}));

// The same four modes for turning. Force and Impulse are divided by the inertia, the other two are
// not, and Force and Acceleration are also multiplied by the step time.
TEST_F(RigidbodyTest, TorqueModesTurnByTheFormulaAndFrozenAxesStayStill) {
  // A unit cube of 3 kg has inertia 3 / 6 = 0.5 about each axis.
  struct Case {
    ForceMode mode;
    Vec3 torque;
    Vec3 spin;
  } cases[] = {
      {ForceMode::Force, {0, 5, 0}, {0, 5 / 0.5f * 0.02f, 0}},
      {ForceMode::Acceleration, {0, 5, 0}, {0, 5 * 0.02f, 0}},
      {ForceMode::Impulse, {0, 5, 0}, {0, 10, 0}},
      {ForceMode::VelocityChange, {0, 5, 0}, {0, 5, 0}},
  };
  for (const Case& c : cases) {
    Rigidbody& body = BodyBox("Spinner", Vec3(0), Vec3(1), 3);
    body.SetUseGravity(false);
    // Angular drag would take its share of the spin and spoil the exact comparison.
    body.SetAngularDrag(0);
    RunSteps(1);
    body.AddTorque(c.torque, c.mode);
    RunSteps(1);
    EXPECT_NEAR(glm::length(body.AngularVelocity() - c.spin), 0, 1e-3f) << static_cast<int>(c.mode);
    // Freezes the y axis alone. The equal push about all three axes must then turn the body about
    // x and z and leave y at 0.
    body.SetFreezeRotation(false, true, false);
    // The spin left from the first half would otherwise add to the one measured next.
    body.SetAngularVelocity(Vec3(0));
    body.AddTorque({1, 1, 1}, ForceMode::VelocityChange);
    RunSteps(1);
    EXPECT_NEAR(glm::length(body.AngularVelocity() - Vec3(1, 0, 1)), 0, 1e-3f);
    // Removed at once, because the next case puts its cube in the same place and the two would
    // collide.
    engine.DestroyImmediate(body.Object());
  }
}

TEST_F(RigidbodyTest, AForceAtAnOffPointPushesAndTurns) {
  Rigidbody& body = BodyBox("Body", Vec3(0), Vec3(1), 3);
  body.SetUseGravity(false);
  body.SetAngularDrag(0);
  RunSteps(1);
  // The impulse acts 1 unit to the side of the centre. The body's speed is 6 / 3 = 2, the same as
  // for a push through the centre; the offset adds the turn.
  body.AddForceAtPosition({0, 0, 6}, {1, 0, 0}, ForceMode::Impulse);
  RunSteps(1);
  EXPECT_NEAR(glm::length(body.Velocity() - Vec3(0, 0, 2)), 0, 1e-4f);
  // Angular impulse (1,0,0) x (0,0,6) = (0,-6,0) over inertia 0.5.
  EXPECT_NEAR(glm::length(body.AngularVelocity() - Vec3(0, -12, 0)), 0, 1e-3f);
}

// The push weakens in a straight line from full at the surface to nothing at the radius, and must
// not turn into a pull beyond it.
TEST_F(RigidbodyTest, ExplosionPushFallsOffWithDistanceAndStopsAtTheRadius) {
  // Each box has its own blast at distance d from its nearest face, radius 4; an impulse of 20
  // on 2 kg gives 10 * (1 - d / 4). The boxes sit in rows apart so they never touch.
  struct Case {
    // Measured from the box's near face and not from its centre: the blast is put at x = -0.1 -
    // distance because the box's half width is 0.1.
    float distance;
    float expectedSpeed;
  } cases[] = {{0, 10}, {1, 7.5f}, {2, 5}, {3, 2.5f}, {4, 0}, {6, 0}};
  // Pointers to bodies held by the engine's objects, in the same order as the cases.
  std::vector<Rigidbody*> bodies;
  for (size_t i = 0; i < std::size(cases); ++i) {
    Rigidbody& b = BodyBox("Box", {0, 0, 3.0f * i}, Vec3(0.2f), 2);
    b.SetUseGravity(false);
    bodies.push_back(&b);
  }
  RunSteps(1);
  for (size_t i = 0; i < bodies.size(); ++i)
    bodies[i]->AddExplosionForce(20, {-0.1f - cases[i].distance, 0, 3.0f * i}, 4, 0, ForceMode::Impulse);
  RunSteps(1);
  for (size_t i = 0; i < bodies.size(); ++i) {
    Vec3 v = bodies[i]->Velocity();
    // At distance 1 the formula gives 10 * (1 - 1 / 4) = 7.5. At 6 it would give -5, so the
    // expected 0 checks the cut-off.
    EXPECT_NEAR(glm::length(v), cases[i].expectedSpeed, 1e-3f) << "blast " << cases[i].distance << " away";
    // A box that was not pushed has no direction, and 0 > 0 would fail.
    if (cases[i].expectedSpeed > 0) {
      EXPECT_GT(v.x, 0.99f * glm::length(v)) << "pushed away from the blast";
    }
  }
}

// The same blast strikes two boxes at equal distance, one without the modifier and one with it.
TEST_F(RigidbodyTest, TheUpwardsModifierLiftsWhatItPushes) {
  // The boxes lie on different axes, so they cannot touch each other.
  Rigidbody& level = BodyBox("Level", {2, 0, 0}, Vec3(0.2f), 1);
  Rigidbody& lifted = BodyBox("Lifted", {0, 0, 2}, Vec3(0.2f), 1);
  level.SetUseGravity(false);
  lifted.SetUseGravity(false);
  RunSteps(1);
  level.AddExplosionForce(10, Vec3(0), 5, 0, ForceMode::Impulse);
  lifted.AddExplosionForce(10, Vec3(0), 5, 2, ForceMode::Impulse);
  RunSteps(1);
  EXPECT_NEAR(level.Velocity().y, 0, 1e-5f);
  // More than half of the speed points up, so the push rises at over 30 degrees although the blast
  // is level with the box. The check on z makes sure it is still driven outwards as well.
  EXPECT_GT(lifted.Velocity().y, 0.5f * glm::length(lifted.Velocity()));
  EXPECT_GT(lifted.Velocity().z, 0);
}

// Drag 2 over a step of 0.02 takes 4 percent: 10 becomes 9.6, then 9.216. The loss compounds on
// what is left, it is not a fixed amount.
TEST_F(RigidbodyTest, DragTakesItsShareOfTheVelocityEachStep) {
  Rigidbody& body = BodyBox("Body", Vec3(0), Vec3(1), 1);
  body.SetUseGravity(false);
  body.SetDrag(2);
  body.SetVelocity({10, 0, 0});
  RunSteps(1);
  EXPECT_NEAR(body.Velocity().x, 10 * (1 - 2 * 0.02f), 1e-3f);
  RunSteps(1);
  EXPECT_NEAR(body.Velocity().x, 10 * (1 - 2 * 0.02f) * (1 - 2 * 0.02f), 1e-3f);
}

TEST_F(RigidbodyTest, SleepHoldsABodyUntilWakeUp) {
  Rigidbody& body = BodyBox("Body", {0, 5, 0});
  RunSteps(1);
  // Put to sleep in mid-air, where gravity would move it at once if it were still simulated.
  body.Sleep();
  EXPECT_TRUE(body.IsSleeping());
  RunSeconds(0.5f);
  EXPECT_NEAR(body.GetTransform().Position().y, 5, 0.01f);
  body.WakeUp();
  RunSeconds(0.5f);
  EXPECT_FALSE(body.IsSleeping());
  // Awake again, it drops about 1.2 units in half a second, from 5 to under 4.
  EXPECT_LT(body.GetTransform().Position().y, 4);
}

TEST_F(RigidbodyTest, SetGravityChangesTheFallButNotBodiesWithoutGravity) {
  world->SetGravity({0, -6, 0});
  Rigidbody& falling = BodyBox("Falling", {0, 10, 0});
  Rigidbody& floating = BodyBox("Floating", {5, 10, 0});
  floating.SetUseGravity(false);
  RunSeconds(1);
  // Fifty steps of 0.02 at -6 add up to -6, so the new gravity has replaced the default and was
  // not added to it.
  EXPECT_NEAR(falling.Velocity().y, -6, 0.01f);
  EXPECT_EQ(floating.Velocity(), Vec3(0));
  EXPECT_NEAR(floating.GetTransform().Position().y, 10, 1e-5f);
}

namespace {

// A speed of 50 covers 1 unit per step, five times the floor's thickness of 0.2. From 3.37 the
// chip would be at about 0.35 after three steps and at -0.67 after four, never overlapping the
// floor at the end of a step, so a check of end positions alone would miss it.
struct TunnelCase {
  bool continuous;
  float speed;
  float startHeight;  // chosen so that no step would end inside the floor
};
void PrintTo(const TunnelCase& c, std::ostream* out) {
  *out << (c.continuous ? "swept" : "auto") << " at " << c.speed << " from " << c.startHeight;
}

class SmallFastBody : public PhysicsFixture, public ::testing::WithParamInterface<TunnelCase> {};

}  // namespace

// With the flag off a fast small body must be stopped as well, so most cases leave it off.
TEST_P(SmallFastBody, DoesNotTunnelThroughAThinFloor) {
  // The floor's top is at y = 0 and its underside at -0.2.
  StaticBox("Floor", {0, -0.1f, 0}, {10, 0.2f, 10}, Layers::Ground);
  Rigidbody& chip = BodyBox("Chip", {0, GetParam().startHeight, 0}, Vec3(0.1f), 0.01f);
  chip.SetContinuousCollision(GetParam().continuous);
  chip.SetVelocity({0, -GetParam().speed, 0});
  RunSeconds(1.5f);
  EXPECT_GT(chip.GetTransform().Position().y, 0.0f);
  // Resting, the chip's centre is near its half size of 0.05; the upper limit rules out one still
  // bouncing high above the floor.
  EXPECT_LT(chip.GetTransform().Position().y, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SmallFastBody,
                         ::testing::Values(TunnelCase{false, 50, 3.37f}, TunnelCase{false, 50, 3.61f},
                                           TunnelCase{true, 50, 3.37f}, TunnelCase{false, 120, 3.5f}),
                         [](const auto& info) {
                           // The index at the end keeps names apart: two cases share the same flag
                           // and speed and would both be called "Auto_50", and GoogleTest needs
                           // unique names.
                           return std::string(info.param.continuous ? "Swept" : "Auto") + "_" +
                                  std::to_string(static_cast<int>(info.param.speed)) + "_" +
                                  std::to_string(info.index);
                         });

// The body's origin is well outside both cubes, so using it as the centre of mass would make the
// pair tip over on landing.
TEST_F(RigidbodyTest, ACompoundBodyBalancesOnItsCentreOfMass) {
  Ground();
  // Two cubes side by side under one body, the body's origin far off to one side.
  SceneObject& root = engine.CreateObject("Dumbbell");
  root.GetTransform().SetPosition({0, 1, 0});
  // Equal cubes at x = 3 and 5, so the centre of mass must lie at x = 4.
  for (float x : {3.0f, 5.0f}) {
    SceneObject& part = engine.CreateObject("Part", &root.GetTransform());
    part.GetTransform().SetLocalPosition({x, 0, 0});
    part.AddComponent<BoxCollider>(Vec3(0), Vec3(1));
  }
  Rigidbody& body = root.AddComponent<Rigidbody>();
  RunSteps(1);
  ASSERT_EQ(body.Colliders().size(), 2u);
  // The height is 1 less the fall of the first step: 9.81 * 0.02 * 0.02, about 0.004.
  EXPECT_NEAR(glm::length(body.WorldCenterOfMass() - Vec3(4, 1 - 9.81f * 0.02f * 0.02f, 0)), 0, 1e-3f);
  RunSeconds(2);
  // It lands flat on both cubes without tipping.
  EXPECT_NEAR(root.GetTransform().Position().y, 0.5f, 0.03f);
  EXPECT_NEAR(math::Angle(root.GetTransform().Rotation(), math::Identity()), 0, 1.0f);
  // Shoots down on the cube at x = 5. The hit must name that part's own collider, the second one
  // added, along with the body they share.
  auto hit = Physics::Raycast({5, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidbody, &body);
  EXPECT_EQ(hit->collider, body.Colliders()[1]);
}

// The parent is moved, turned and scaled, so any mix-up of local and world coordinates when the
// pose is written back shows as a wrong path.
TEST_F(RigidbodyTest, ABodyUnderAParentFallsInWorldSpace) {
  SceneObject& parent = engine.CreateObject("Parent");
  parent.GetTransform().SetPosition({5, 2, 0});
  parent.GetTransform().SetEulerAngles({0, 0, 90});
  parent.GetTransform().SetLocalScale(Vec3(2));
  SceneObject& child = engine.CreateObject("Child", &parent.GetTransform());
  child.GetTransform().SetLocalPosition({1, 0, 0});
  child.AddComponent<BoxCollider>(Vec3(0), Vec3(0.25f));
  Rigidbody& body = child.AddComponent<Rigidbody>();
  Vec3 start = child.GetTransform().Position();
  // The local offset (1, 0, 0) is doubled by the scale and turned onto world y, which gives (5, 2
  // + 2, 0).
  EXPECT_NEAR(glm::length(start - Vec3(5, 4, 0)), 0, 1e-4f);
  RunSeconds(1);
  Vec3 now = child.GetTransform().Position();
  // A fall applied along the parent's turned axes would show up as a drift in x.
  EXPECT_NEAR(now.x, 5, 1e-3f);
  // The exact fall in one second is 4.905. Moving in steps with the updated velocity gives about
  // 5.0, hence the wide allowance.
  EXPECT_NEAR(now.y, 4 - 0.5f * 9.81f, 0.15f);
  EXPECT_NEAR(body.Velocity().y, -9.81f, 0.01f);
  EXPECT_EQ(parent.GetTransform().Position(), Vec3(5, 2, 0)) << "the parent is not a body and stays";
}

// Breaking a piece off must not make it jump, turn or stop, even from a turned and scaled parent.
TEST_F(RigidbodyTest, DetachingABodyFromItsParentKeepsItsPoseAndMotion) {
  SceneObject& parent = engine.CreateObject("Parent");
  parent.GetTransform().SetPosition({1, 2, 3});
  parent.GetTransform().SetEulerAngles({0, 45, 0});
  parent.GetTransform().SetLocalScale(Vec3(0.5f));
  SceneObject& piece = engine.CreateObject("Piece", &parent.GetTransform());
  piece.GetTransform().SetLocalPosition({2, 0, 0});
  piece.AddComponent<BoxCollider>(Vec3(0), Vec3(0.5f));
  Rigidbody& body = piece.AddComponent<Rigidbody>();
  body.SetUseGravity(false);
  body.SetVelocity({0, 0, 1});
  RunSteps(3);
  Vec3 before = piece.GetTransform().Position();
  Quat turn = piece.GetTransform().Rotation();
  // From here the transform holds world values directly; the body must not take the change of
  // parent for a move.
  piece.GetTransform().SetParent(nullptr);
  RunSteps(1);
  // One step at speed 1 adds 0.02 in z, and nothing else may change.
  EXPECT_NEAR(glm::length(piece.GetTransform().Position() - (before + Vec3(0, 0, 0.02f))), 0, 1e-4f);
  EXPECT_NEAR(math::Angle(piece.GetTransform().Rotation(), turn), 0, 0.01f);
  EXPECT_NEAR(glm::length(body.Velocity() - Vec3(0, 0, 1)), 0, 1e-5f);
}

TEST_F(RigidbodyTest, TurningKinematicOffReleasesTheBodyAtRest) {
  Rigidbody& body = BodyBox("Piece", {0, 5, 0});
  body.SetIsKinematic(true);
  RunSeconds(0.5f);
  // Half a second passes with gravity acting on other kinds of bodies, and the kinematic one has
  // not moved at all.
  EXPECT_EQ(body.GetTransform().Position(), Vec3(0, 5, 0));
  body.SetIsKinematic(false);
  // No step lies between the release and the kick, so the switch to a moving body must not drop
  // the push.
  body.AddForce({0, 0, 2}, ForceMode::VelocityChange);  // released and kicked in one frame
  RunSeconds(0.5f);
  EXPECT_LT(body.GetTransform().Position().y, 4);
  EXPECT_NEAR(body.Velocity().z, 2, 1e-3f);
}

// A bad value is replaced with a usable one and logged with the component, the object and the
// value, so that whoever wrote the content can find it.
TEST_F(RigidbodyTest, BadAuthoredValuesAreNamedAndRepaired) {
  LogCapture log;
  SceneObject& o = engine.CreateObject("Crate");
  Rigidbody& body = o.AddComponent<Rigidbody>();
  body.SetMass(-2);
  EXPECT_EQ(body.Mass(), 1);
  EXPECT_TRUE(log.Contains("Rigidbody on 'Crate': mass -2 is not positive"));
  auto& capsule = o.AddComponent<CapsuleCollider>();
  capsule.SetDirection(5);
  // Direction 1 is the y axis, the fallback for anything outside 0 to 2.
  EXPECT_EQ(capsule.Direction(), 1);
  EXPECT_TRUE(log.Contains("CapsuleCollider on 'Crate': direction 5 is not 0, 1 or 2"));
}

// The shelf has no body of its own, so moving its transform has to wake the sleeper on top.
TEST_F(RigidbodyTest, MovingAStaticColliderWakesWhatRestsOnIt) {
  SceneObject& shelf = StaticBox("Shelf", {0, 1, 0}, {2, 0.2f, 2});
  // The shelf's top is at 1.1 and the box's half height is 0.25, so it starts at rest at 1.35.
  Rigidbody& box = BodyBox("Box", {0, 1.35f, 0}, Vec3(0.5f));
  RunSeconds(4);
  ASSERT_TRUE(box.IsSleeping());
  shelf.GetTransform().SetPosition({0, 0, 0});
  RunSeconds(1);
  // The shelf's top is now at 0.1, so the box comes to rest at 0.35. Had it slept on, it would
  // still be at 1.35.
  EXPECT_NEAR(box.GetTransform().Position().y, 0.35f, 0.02f);
}

TEST_F(RigidbodyTest, ALongStepIsSimulatedInPartsOfOneFixedStep) {
  // One step of 0.08 s must land where four steps of 0.02 s do, not where one big leap would.
  Rigidbody& once = BodyBox("Once", {0, 10, 0});
  Rigidbody& inFour = BodyBox("InFour", {5, 10, 0});
  once.SetVelocity({1, 0, 0});
  inFour.SetVelocity({1, 0, 0});
  // The world is stepped by hand here and not through the engine's frame, so the new bodies are
  // brought in first.
  world->SyncTransforms();
  // Four parts fall 9.81 * 0.0004 * (1 + 2 + 3 + 4), about 0.039; one leap would fall 9.81 *
  // 0.0064, about 0.063. The tolerance of 0.00001 tells them apart easily.
  world->FixedStep(engine, 0.08f);
  Vec3 afterLong = once.GetTransform().Position();
  Engine other;
  auto physics = std::make_unique<PhysicsWorld>();
  // Taken before the move, because afterwards the engine owns the world and the unique_ptr is
  // empty.
  PhysicsWorld* otherWorld = physics.get();
  other.AddModule(std::move(physics));
  SceneObject& o = other.CreateObject("Steps");
  o.GetTransform().SetPosition({0, 10, 0});
  o.AddComponent<BoxCollider>();
  Rigidbody& reference = o.AddComponent<Rigidbody>();
  reference.SetVelocity({1, 0, 0});
  otherWorld->SyncTransforms();
  for (int i = 0; i < 4; ++i) otherWorld->FixedStep(other, 0.02f);
  EXPECT_NEAR(glm::length(afterLong - o.GetTransform().Position()), 0, 1e-5f);
  EXPECT_NEAR(glm::length(once.Velocity() - reference.Velocity()), 0, 1e-5f);
  // Sideways the body covers 1 * 0.08, so the whole long step was simulated and no part of it was
  // dropped.
  EXPECT_NEAR(afterLong.x, 0.08f, 1e-5f);
}
