// Hinges: a body held to the world or to another body, and let go when the joint is destroyed.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/HingeJoint.h"

using namespace shardshot;
using namespace shardshot::test;

namespace {
class HingeJointTest : public PhysicsFixture {};
}  // namespace

TEST_F(HingeJointTest, AHingedBodyHoldsUntilTheJointIsDestroyedThenFalls) {
  // A sign hangs from a hinge at its top edge, straight above its centre.
  Rigidbody& sign = BodyBox("Sign", {0, 5, 0}, {1, 1, 0.1f});
  auto& hinge = sign.Object().AddComponent<HingeJoint>();
  hinge.SetAnchor({0, 0.5f, 0});
  hinge.SetAxis({1, 0, 0});
  RunSeconds(2);
  EXPECT_TRUE(hinge.IsHolding());
  EXPECT_NEAR(sign.GetTransform().Position().y, 5, 0.02f);
  EXPECT_LT(glm::length(sign.Velocity()), 0.05f);
  // A push turns it about the hinge axis; the hinge point stays where it was.
  sign.AddForceAtPosition({0, 0, 2}, sign.GetTransform().TransformPoint({0, -0.5f, 0}), ForceMode::Impulse);
  RunSeconds(0.3f);
  EXPECT_NEAR(glm::length(sign.GetTransform().TransformPoint({0, 0.5f, 0}) - Vec3(0, 5.5f, 0)), 0, 0.02f);
  EXPECT_GT(math::Angle(sign.GetTransform().Rotation(), math::Identity()), 10);
  EXPECT_NEAR(sign.GetTransform().Position().x, 0, 0.01f) << "it only turns about x";

  engine.Destroy(hinge);
  RunSeconds(1);
  EXPECT_LT(sign.GetTransform().Position().y, 2);
}

TEST_F(HingeJointTest, AHingeHoldsTwoBodiesTogether) {
  Rigidbody& post = BodyBox("Post", {0, 3, 0}, {0.2f, 0.2f, 0.2f});
  post.SetIsKinematic(true);
  Rigidbody& arm = BodyBox("Arm", {1, 3, 0}, {1.6f, 0.1f, 0.1f});
  auto& hinge = arm.Object().AddComponent<HingeJoint>();
  hinge.SetConnectedBody(&post);
  hinge.SetAnchor({-1, 0, 0});  // the post's centre
  hinge.SetAxis({0, 0, 1});
  arm.SetAngularDrag(10);  // so that it settles hanging down
  RunSeconds(1.5f);
  // The arm swings down about the post without coming off it.
  Vec3 pivot = arm.GetTransform().TransformPoint({-1, 0, 0});
  EXPECT_NEAR(glm::length(pivot - Vec3(0, 3, 0)), 0, 0.03f);
  EXPECT_LT(arm.GetTransform().Position().y, 2.5f);
  EXPECT_NEAR(arm.GetTransform().Position().z, 0, 0.01f);
  // When the post moves, the arm comes along.
  for (int i = 0; i < 30; ++i) {
    post.GetTransform().Translate({0.1f, 0, 0});
    RunSteps(1);
  }
  RunSeconds(0.5f);
  EXPECT_NEAR(glm::length(arm.GetTransform().TransformPoint({-1, 0, 0}) - Vec3(3, 3, 0)), 0, 0.05f);
  // Destroying the post lets the arm go.
  engine.Destroy(post.Object());
  RunSeconds(1);
  EXPECT_FALSE(hinge.IsHolding());
  EXPECT_LT(arm.GetTransform().Position().y, 0);
}
