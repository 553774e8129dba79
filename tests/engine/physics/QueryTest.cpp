// Raycasts and overlaps: layer masks, triggers, limits and their stable order, colliders that
// come and go, bounds and the bodies colliders belong to.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

using namespace shardshot;
using namespace shardshot::test;

namespace {

class QueryTest : public PhysicsFixture {};

// Keeps the order of the query's result, so comparing two name lists checks the order as well as
// the members.
std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
  std::vector<std::string> out;
  for (Collider* c : colliders) out.push_back(c->Object().Name());
  return out;
}

}  // namespace

// Far is made before Near, so neither the single hit nor the order of the full list can come from
// the order of creation.
TEST_F(QueryTest, ARaycastReportsTheNearestColliderWithItsFacts) {
  StaticBox("Far", {0, 0, 10}, {2, 2, 2});
  Rigidbody& near = BodyBox("Near", {0, 0, 5}, Vec3(1));
  near.SetUseGravity(false);
  // The distance is in world units, not in multiples of the direction: with a direction of length
  // 2 the near face at 5 - 0.5 is still reported at 4.5.
  auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 2}, 100);  // the direction need not be unit length
  ASSERT_TRUE(hit) << "new colliders are seen before any step";
  EXPECT_EQ(hit->object, &near.Object());
  EXPECT_EQ(hit->collider, near.Object().GetComponent<BoxCollider>());
  EXPECT_EQ(hit->rigidbody, &near);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  EXPECT_NEAR(glm::length(hit->point - Vec3(0, 0, 4.5f)), 0, 1e-3f);
  EXPECT_NEAR(glm::length(hit->normal - Vec3(0, 0, -1)), 0, 1e-3f);
  // The limit of 4.4 ends just before the face at 4.5.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.4f)) << "short of the nearest face";
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, 100));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vec3(0), 100)) << "no direction, no hit";

  // All hits come back nearest first, here with no distance limit. Far's front face is at 10 - 1 =
  // 9.
  auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, Physics::Infinity);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].object->Name(), "Near");
  EXPECT_EQ(all[1].object->Name(), "Far");
  EXPECT_NEAR(all[1].distance, 9, 1e-3f);
}

// Three walls stand on one ray, each on its own layer: Hidden at z = 2, Wall at 5 and Back at 8.
// The mask alone decides which is hit first.
TEST_F(QueryTest, ARaycastMaskExcludesALayer) {
  StaticBox("Wall", {0, 0, 5}, {4, 4, 0.2f}, Layers::VisiblePart);
  StaticBox("Back", {0, 0, 8}, {4, 4, 0.2f}, Layers::Enemy);
  StaticBox("Hidden", {0, 0, 2}, {4, 4, 0.2f}, 2);
  // A null name means that nothing may be hit. The default mask leaves out layer 2, so the ray
  // passes Hidden and stops at Wall; taking VisiblePart out of the full mask as well lets it
  // through to Back.
  struct Case {
    unsigned mask;
    const char* expected;
  } cases[] = {
      {Physics::DefaultRaycastLayers, "Wall"},
      {Layers::All, "Hidden"},
      {Layers::Mask(Layers::Enemy), "Back"},
      {Layers::All & ~Layers::Mask(Layers::VisiblePart) & ~Layers::Mask(2), "Back"},
      {Layers::Mask(Layers::Debris), nullptr},
  };
  for (const Case& c : cases) {
    auto hit = Physics::Raycast(Vec3(0), {0, 0, 1}, 20, c.mask);
    // Handled first, because the checks below need a hit and a name to compare with.
    if (!c.expected) {
      EXPECT_FALSE(hit) << std::hex << c.mask;
      continue;
    }
    ASSERT_TRUE(hit) << std::hex << c.mask;
    EXPECT_EQ(hit->object->Name(), c.expected) << std::hex << c.mask;
  }
}

// A query can follow the world's setting or override it, for raycasts and overlaps alike.
TEST_F(QueryTest, TriggerVolumesAreSeenAsTheSettingSays) {
  SceneObject& zone = StaticBox("Zone", {0, 0, 3}, {2, 2, 2});
  zone.GetComponent<BoxCollider>()->SetIsTrigger(true);
  StaticBox("Wall", {0, 0, 6}, {2, 2, 2});
  // UseGlobal follows the flag in the first column, while Ignore and Collide win over it: with the
  // flag on, Ignore still passes through Zone to Wall.
  struct Case {
    bool global;
    QueryTriggers query;
    const char* expected;
  } cases[] = {
      {true, QueryTriggers::UseGlobal, "Zone"},  {false, QueryTriggers::UseGlobal, "Wall"},
      {true, QueryTriggers::Ignore, "Wall"},     {false, QueryTriggers::Collide, "Zone"},
  };
  for (const Case& c : cases) {
    world->SetQueriesHitTriggers(c.global);
    EXPECT_EQ(world->Raycast(Vec3(0), {0, 0, 1}, 20, Layers::All, c.query)->object->Name(), c.expected);
    // The sphere reaches from z = 3.5 to 5.5 and so touches both boxes: Zone ends at 4 and Wall
    // begins at 5. Two are found when triggers count, otherwise one.
    auto found = world->OverlapSphere({0, 0, 4.5f}, 1, Layers::All, PhysicsWorld::kNoLimit, c.query);
    EXPECT_EQ(found.size(), std::string(c.expected) == "Zone" ? 2u : 1u);
  }
}

// A limited overlap must pick the same colliders each time, in order of creation, whatever their
// places in space.
TEST_F(QueryTest, AnOverlapWithALimitReturnsTheFirstCollidersInTheSameOrderEveryRun) {
  // 400 small boxes in a cube of 8 x 8 x 8 cells (some cells empty), all inside the sphere.
  auto build = [](Engine& engine, bool reverse) {
    std::vector<Vec3> cells;
    // Counts x fastest, then y, then z: box 75 goes to cell (3, 1, 1). With 400 boxes z runs from
    // 0 to 6, and the last layer holds just 16.
    for (int i = 0; i < 400; ++i) cells.push_back({float(i % 8), float(i / 8 % 8), float(i / 64)});
    // Reversing the cells moves the boxes but not their names or the order they are made in, so
    // Box0 then sits in the last cell.
    if (reverse) std::reverse(cells.begin(), cells.end());
    for (size_t i = 0; i < cells.size(); ++i) {
      SceneObject& o = engine.CreateObject("Box" + std::to_string(i));
      // Cells are 0.5 apart and boxes 0.2 wide, so no two boxes touch.
      o.GetTransform().SetPosition(cells[i] * 0.5f);
      o.AddComponent<BoxCollider>(Vec3(0), Vec3(0.2f));
    }
  };
  build(engine, false);
  auto first = Physics::OverlapSphere({1.75f, 1.75f, 1.5f}, 10, Layers::All, 150);
  ASSERT_EQ(first.size(), 150u);
  EXPECT_EQ(first.front()->Object().Name(), "Box0");
  EXPECT_EQ(first.back()->Object().Name(), "Box149");
  // Steps in between must not change which colliders come first.
  RunSteps(3);
  EXPECT_EQ(Names(Physics::OverlapSphere({1.75f, 1.75f, 1.5f}, 10, Layers::All, 150)), Names(first));
  EXPECT_EQ(Physics::OverlapSphere({1.75f, 1.75f, 1.5f}, 10).size(), 400u);

  // Built again with the boxes laid out in the opposite order: still the first 150 made.
  Engine other;
  other.AddModule(std::make_unique<PhysicsWorld>());
  build(other, true);
  EXPECT_EQ(Names(Physics::OverlapSphere({1.75f, 1.75f, 1.5f}, 10, Layers::All, 150)), Names(first));
}

// The row has a box at each whole x from 0 to 9, each reaching 0.25 to either side, so what a
// shape touches can be worked out by hand.
TEST_F(QueryTest, OverlapsFindWhatTheShapeTouchesOnTheMaskedLayers) {
  // Odd boxes go on the enemy layer and even ones on layer 0. The sphere below spans x = 3 to 6,
  // so it touches Row3, which ends at 3.25, and Row6, which begins at 5.75, but not Row2 or Row7.
  for (int i = 0; i < 10; ++i) StaticBox("Row" + std::to_string(i), {float(i), 0, 0}, Vec3(0.5f), i % 2 ? Layers::Enemy : 0);
  // A sphere of radius 1.5 around x = 4.5 touches the boxes whose faces come within 1.5.
  EXPECT_EQ(Names(Physics::OverlapSphere({4.5f, 0, 0}, 1.5f)),
            (std::vector<std::string>{"Row3", "Row4", "Row5", "Row6"}));
  // Of the four boxes touched, the mask keeps the odd ones.
  EXPECT_EQ(Names(Physics::OverlapSphere({4.5f, 0, 0}, 1.5f, Layers::Mask(Layers::Enemy))),
            (std::vector<std::string>{"Row3", "Row5"}));
  // Lifted to y = 2, the sphere's lowest point is at 0.5, above the box tops at 0.25.
  EXPECT_TRUE(Physics::OverlapSphere({4.5f, 2, 0}, 1.5f).empty());
  // A capsule of radius 0.4 above the row from x = 1 to 3 dips 0.05 into the boxes' tops.
  EXPECT_EQ(Names(Physics::OverlapCapsule({1, 0.6f, 0}, {3, 0.6f, 0}, 0.4f)),
            (std::vector<std::string>{"Row1", "Row2", "Row3"}));
  // The capsule's underside is now at 0.8 - 0.4 = 0.4, clear of the tops at 0.25.
  EXPECT_TRUE(Physics::OverlapCapsule({1, 0.8f, 0}, {3, 0.8f, 0}, 0.4f).empty());
  // An upright capsule passes through the row at x = 7 and is thin enough to miss both neighbours.
  EXPECT_EQ(Names(Physics::OverlapCapsule({7, -3, 0}, {7, 3, 0}, 0.1f)), (std::vector<std::string>{"Row7"}));
}

// Switching objects, colliders or bodies off and on must show in queries at once, with no step in
// between. A static box and a body are checked side by side, since they reach the world by
// different routes.
TEST_F(QueryTest, ADeactivatedObjectVanishesFromQueriesAndComesBack) {
  SceneObject& box = StaticBox("Box", {0, 0, 5}, Vec3(1));
  Rigidbody& body = BodyBox("Body", {3, 0, 5}, Vec3(1));
  body.SetUseGravity(false);
  // Shoots along z at the given x; the other coordinates of the argument are not used here, unlike
  // in the overlap below, which takes the whole point.
  auto seen = [&](const Vec3& at) { return Physics::Raycast({at.x, 0, 0}, {0, 0, 1}, 20).has_value(); };
  auto near = [&](const Vec3& at) { return Physics::OverlapSphere(at, 0.1f).size(); };
  ASSERT_TRUE(seen({0, 0, 0}));
  ASSERT_TRUE(seen({3, 0, 0}));
  box.SetActive(false);
  body.Object().SetActive(false);
  EXPECT_FALSE(seen({0, 0, 0}));
  EXPECT_FALSE(seen({3, 0, 0}));
  EXPECT_EQ(near({0, 0, 5}), 0u);
  RunSteps(2);
  // Inactive colliders have left the world itself and are not merely filtered out of query
  // results.
  EXPECT_EQ(world->ColliderCount(), 0u);
  box.SetActive(true);
  body.Object().SetActive(true);
  EXPECT_TRUE(seen({0, 0, 0}));
  EXPECT_TRUE(seen({3, 0, 0}));
  EXPECT_EQ(near({3, 0, 5}), 1u);
  // A disabled collider is gone too, and a disabled body takes its colliders with it.
  box.GetComponent<BoxCollider>()->SetEnabled(false);
  // The body's own collider stays enabled, so the ray misses it because of the body alone.
  body.SetEnabled(false);
  EXPECT_FALSE(seen({0, 0, 0}));
  EXPECT_FALSE(seen({3, 0, 0}));
  box.GetComponent<BoxCollider>()->SetEnabled(true);
  body.SetEnabled(true);
  EXPECT_TRUE(seen({0, 0, 0}));
  EXPECT_TRUE(seen({3, 0, 0}));
}

// A raycast does not take in moved transforms by itself. Code that moves an object and queries in
// the same frame must call SyncTransforms first or it gets the old place.
TEST_F(QueryTest, QueriesSeeMovedTransformsAfterAStepOrASync) {
  SceneObject& box = StaticBox("Box", {0, 0, 5}, Vec3(1));
  ASSERT_TRUE(Physics::Raycast(Vec3(0), {0, 0, 1}, 20));
  box.GetTransform().SetPosition({10, 0, 5});
  EXPECT_TRUE(Physics::Raycast(Vec3(0), {0, 0, 1}, 20)) << "until the next step the world has it where it was";
  Physics::SyncTransforms();
  EXPECT_FALSE(Physics::Raycast(Vec3(0), {0, 0, 1}, 20));
  box.GetTransform().SetPosition({0, 0, 5});
  RunSteps(1);
  EXPECT_TRUE(Physics::Raycast(Vec3(0), {0, 0, 1}, 20));
}

// Bounds are checked under a scaled parent and a turned child, then the owner of each collider as
// bodies are added at the root and on the child.
TEST_F(QueryTest, CollidersKnowTheirWorldBoundsAndTheirBody) {
  SceneObject& root = engine.CreateObject("Root");
  root.GetTransform().SetPosition({1, 2, 3});
  root.GetTransform().SetLocalScale({2, 1, 1});
  SceneObject& child = engine.CreateObject("Child", &root.GetTransform());
  // Under the root's x scale of 2 the child ends up at world x = 1 + 2 * 1 = 3.
  child.GetTransform().SetLocalPosition({1, 0, 0});
  child.GetTransform().SetLocalEulerAngles({0, 90, 0});
  auto& box = child.AddComponent<BoxCollider>(Vec3(0, 0, 1), Vec3(1, 2, 4));
  auto& sphere = root.AddComponent<SphereCollider>(Vec3(0, 1, 0), 0.5f);
  auto& capsule = root.AddComponent<CapsuleCollider>(Vec3(0), 0.25f, 2.0f, 0);
  EXPECT_EQ(box.AttachedRigidbody(), nullptr);
  // The child turned 90 degrees about y under x scale 2: its local z runs along world x, scaled.
  struct Case {
    Collider* collider;
    Vec3 min, max;
  } cases[] = {
      {&box, {3 + 2 * 1 - 4, 1, 2.5f}, {3 + 2 * 1 + 4, 3, 3.5f}},
      {&sphere, {1 - 1, 3 - 1, 3 - 1}, {1 + 1, 3 + 1, 3 + 1}},  // the radius follows the largest scale
      {&capsule, {1 - 2, 2 - 0.25f, 3 - 0.25f}, {1 + 2, 2 + 0.25f, 3 + 0.25f}},
  };
  for (const Case& c : cases) {
    Bounds b = c.collider->Bounds();
    EXPECT_NEAR(glm::length(b.min - c.min), 0, 1e-4f) << c.collider->TypeName();
    EXPECT_NEAR(glm::length(b.max - c.max), 0, 1e-4f) << c.collider->TypeName();
  }
  // Colliders that were there before the body find it at once, including the one on the child
  // object.
  Rigidbody& body = root.AddComponent<Rigidbody>();
  EXPECT_EQ(box.AttachedRigidbody(), &body);
  EXPECT_EQ(sphere.AttachedRigidbody(), &body);
  RunSteps(1);
  EXPECT_EQ(body.Colliders().size(), 3u);
  // A body of its own on the child takes the child's collider away from the root's body.
  Rigidbody& own = child.AddComponent<Rigidbody>();
  RunSteps(1);
  EXPECT_EQ(box.AttachedRigidbody(), &own);
  // The sphere and the capsule stay with the root's body.
  EXPECT_EQ(body.Colliders().size(), 2u);
  EXPECT_EQ(own.Colliders().size(), 1u);
}

TEST_F(QueryTest, APartThatMovesUnderItsBodyIsSeenWhereItIs) {
  SceneObject& root = engine.CreateObject("Rig");
  Rigidbody& body = root.AddComponent<Rigidbody>();
  // Kinematic, so that gravity does not carry the rig away and any movement seen comes from the
  // transforms.
  body.SetIsKinematic(true);
  SceneObject& arm = engine.CreateObject("Arm", &root.GetTransform());
  arm.GetTransform().SetLocalPosition({0, 0, 5});
  arm.AddComponent<BoxCollider>(Vec3(0), Vec3(1));
  SceneObject& leg = engine.CreateObject("Leg", &root.GetTransform());
  // The leg never moves. The last ray checks that shifting the arm leaves the rest of the body's
  // shape in place.
  leg.GetTransform().SetLocalPosition({0, -3, 5});
  leg.AddComponent<BoxCollider>(Vec3(0), Vec3(1));
  RunSteps(1);
  ASSERT_EQ(body.Colliders().size(), 2u);
  EXPECT_EQ(Physics::Raycast(Vec3(0), {0, 0, 1}, 20)->object, &arm);
  // The animation lifts the arm out of the ray's way.
  arm.GetTransform().SetLocalPosition({0, 3, 5});
  RunSteps(1);
  EXPECT_FALSE(Physics::Raycast(Vec3(0), {0, 0, 1}, 20));
  EXPECT_EQ(Physics::Raycast({0, 3, 0}, {0, 0, 1}, 20)->object, &arm);
  EXPECT_EQ(Physics::Raycast({0, -3, 0}, {0, 0, 1}, 20)->rigidbody, &body);
}

// A static collider and one on a body are both checked.
TEST_F(QueryTest, ScalingAnObjectResizesItsColliderAtTheNextStep) {
  SceneObject& wall = StaticBox("Wall", {0, 0, 5}, Vec3(1));
  Rigidbody& body = BodyBox("Body", {3, 0, 5}, Vec3(1));
  body.SetIsKinematic(true);
  RunSteps(1);
  EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 20)->distance, 4.5f, 1e-3f);
  EXPECT_NEAR(Physics::Raycast({3, 0, 0}, {0, 0, 1}, 20)->distance, 4.5f, 1e-3f);
  wall.GetTransform().SetLocalScale(Vec3(3));
  body.GetTransform().SetLocalScale({1, 1, 4});
  RunSteps(1);
  // Three times as large, the wall's half depth is 1.5, so its face comes forward from 4.5 to 3.5.
  EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 20)->distance, 3.5f, 1e-3f);
  // The stretch along z alone gives a half depth of 2 and a face at 5 - 2 = 3.
  EXPECT_NEAR(Physics::Raycast({3, 0, 0}, {0, 0, 1}, 20)->distance, 3, 1e-3f);
}

// The spare hull every breakable enemy piece carries is added switched off: it must stay out of
// the world until it is switched on, and then be the hull of the mesh it was given, even one
// whose points moved away from the object's origin.
TEST_F(QueryTest, AHullAddedSwitchedOffStaysOutOfTheWorldUntilSwitchedOn) {
  auto mesh = std::make_shared<Mesh>();
  // The bits of i choose the corner: bit 0 the side in x, bit 1 in y, bit 2 in z. So i = 3 gives
  // (0.5, 2.5, -0.5). In y the points run from 1.5 to 2.5, which keeps the origin outside the
  // hull.
  for (int i = 0; i < 8; ++i) mesh->positions.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 2.5f : 1.5f, (i & 4) ? 0.5f : -0.5f});
  mesh->indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  SceneObject& o = engine.CreateObject("Piece");
  o.GetTransform().SetPosition({0, 0, 5});
  // Made on its own first, so that it can be switched off before the object receives it. Adding it
  // first would put it in the world for a moment.
  auto hull = std::make_shared<MeshCollider>(mesh);
  hull->SetEnabled(false);
  auto& collider = static_cast<MeshCollider&>(o.AddComponent(hull));
  // The count right after adding is the baseline: two steps must not bring the hull in late.
  const size_t placed = world->ColliderCount();
  RunSteps(2);
  EXPECT_EQ(world->ColliderCount(), placed);
  EXPECT_FALSE(Physics::Raycast({0, 2, 0}, {0, 0, 1}, 100));

  collider.SetEnabled(true);
  // Switching on takes effect without a step, and at full shape.
  auto hit = Physics::Raycast({0, 2, 0}, {0, 0, 1}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &collider);
  EXPECT_NEAR(hit->distance, 4.5f, 0.03f);  // the front face, give or take the hull's margin
  EXPECT_FALSE(Physics::Raycast({0, 0.5f, 0}, {0, 0, 1}, 100)) << "the hull sits where its points are";
  // Halfway between the points' heights of 1.5 and 2.5, since the object itself is at y = 0.
  EXPECT_NEAR(collider.Bounds().Center().y, 2, 1e-4f);
}
