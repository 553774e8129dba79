// A step's contacts are collected into records before any call-in runs, and delivery hands out
// exactly what the records say, to both sides.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/PhysicsWorldImpl.h"

using namespace shardshot;
using namespace shardshot::test;

namespace {

using Phase = PhysicsContacts::Phase;

// Drives the physics below the engine's own loop, so that a test can look between the two halves
// of a step: Step fills the records, and DeliverContacts turns them into call-ins.
class ContactRecordTest : public PhysicsFixture {
 protected:
  PhysicsWorldImpl& Impl() { return PhysicsWorldImpl::Of(*world); }
  // Holds what the latest step recorded; a step with nothing to report leaves it empty. It is a
  // reference, so a record needed later has to be copied.
  const std::vector<PhysicsContacts::Record>& Records() { return Impl().Contacts().Records(); }
  /// Steps the physics alone, without delivering, until a step records something.
  bool StepUntilRecorded(int maxSteps) {
    for (int i = 0; i < maxSteps; ++i) {
      Impl().Step(Time::kFixedDeltaTime);
      if (!Records().empty()) return true;
    }
    return false;
  }
};

TEST_F(ContactRecordTest, CollectingMakesNoCallInAndDeliveringHandsOutTheRecordToBothSides) {
  struct Case {
    const char* name;
    bool trigger;
  };
  // Both cases use the same shapes, and only the trigger flag differs. The static box's top is at
  // y 0 and the body's underside starts at 0.1, so the pair begins apart and its first record is
  // an Enter.
  for (const Case& c : {Case{"a box landing on the ground", false}, Case{"a body entering a trigger", true}}) {
    SCOPED_TRACE(c.name);
    SceneObject& still = StaticBox(c.name, {0, -0.5f, 0}, {4, 1, 4});
    still.GetComponent<BoxCollider>()->SetIsTrigger(c.trigger);
    auto& stillLog = still.AddComponent<ContactLog>();
    Rigidbody& body = BodyBox("Body", {0, 0.6f, 0}, Vec3(1));
    auto& bodyLog = body.Object().AddComponent<ContactLog>();

    ASSERT_TRUE(StepUntilRecorded(50));
    for (ContactLog* log : {&stillLog, &bodyLog}) {
      EXPECT_EQ(log->enters + log->triggerEnters, 0) << "collecting calls nobody";
    }
    ASSERT_EQ(Records().size(), 1u);
    const PhysicsContacts::Record r = Records()[0];
    EXPECT_EQ(r.phase, Phase::Enter);
    EXPECT_EQ(r.trigger, c.trigger);
    Collider* stillCollider = still.GetComponent<BoxCollider>();
    Collider* bodyCollider = body.Object().GetComponent<BoxCollider>();
    // Which collider comes first is left open, so the checks below go by r.a and r.b and not by
    // still and body.
    ASSERT_TRUE((r.a == stillCollider && r.b == bodyCollider) || (r.a == bodyCollider && r.b == stillCollider));
    if (!c.trigger) {
      // Only the sign counts. With the body as a, the offset and the normal both point up; with
      // the sides swapped both point down, and the product stays positive.
      float fromBToA = glm::dot(r.normal, r.a->GetTransform().Position() - r.b->GetTransform().Position());
      EXPECT_GT(fromBToA, 0) << "the normal points from b toward a";
    }

    Impl().DeliverContacts();
    // A pair raises one kind of call-in: enters for the solid box, triggerEnters for the trigger.
    EXPECT_EQ(stillLog.enters, c.trigger ? 0 : 1);
    EXPECT_EQ(bodyLog.enters, c.trigger ? 0 : 1);
    EXPECT_EQ(stillLog.triggerEnters, c.trigger ? 1 : 0);
    EXPECT_EQ(bodyLog.triggerEnters, c.trigger ? 1 : 0);
    if (c.trigger) {
      EXPECT_EQ(stillLog.triggerOthers[0], bodyCollider);
      EXPECT_EQ(bodyLog.triggerOthers[0], stillCollider);
    } else {
      // Each side hears the normal pointing toward itself, and the record's point.
      const Collision& onBody = bodyLog.collisions[0];
      EXPECT_EQ(onBody.otherCollider, stillCollider);
      EXPECT_NEAR(onBody.normal.y, 1, 1e-3f);
      EXPECT_NEAR(stillLog.collisions[0].normal.y, -1, 1e-3f);
      EXPECT_EQ(onBody.point, r.point);
      EXPECT_EQ(onBody.impulse, r.impulse);
    }
    // The next case builds its boxes in the same place in the same world, so both are removed and
    // a step is taken first.
    engine.DestroyImmediate(still);
    engine.DestroyImmediate(body.Object());
    Impl().Step(Time::kFixedDeltaTime);
  }
}

TEST_F(ContactRecordTest, APairAtRestOnBothSidesIsKeptWithoutRecordsUntilASideWakes) {
  Ground();
  Rigidbody& box = BodyBox("Box", {0, 0.5f, 0}, Vec3(1));
  ASSERT_TRUE(StepUntilRecorded(50));
  ASSERT_EQ(Records()[0].phase, Phase::Enter);
  int steps = 0;
  // The loop is bounded, so a box that never settles fails the assertion below and does not hang
  // the test.
  for (; steps < 500 && !box.IsSleeping(); ++steps) Impl().Step(Time::kFixedDeltaTime);
  ASSERT_TRUE(box.IsSleeping()) << "the box never came to rest";
  // One step more, since the step in which the box fell asleep may still have recorded the pair.
  Impl().Step(Time::kFixedDeltaTime);
  EXPECT_TRUE(Records().empty()) << "neither a stay nor an exit while both sides rest";
  box.WakeUp();
  Impl().Step(Time::kFixedDeltaTime);
  ASSERT_EQ(Records().size(), 1u);
  // Had the pair been dropped during the rest, waking would have reported it as a new Enter.
  EXPECT_EQ(Records()[0].phase, Phase::Stay) << "the pair was kept through the rest";
}

}  // namespace
