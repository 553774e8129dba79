// The ragdoll puppet: kinematic bodies sit exactly on the animated pose; active ones are pulled
// back toward it by their muscles after a push, and stay joined to their neighbours.
#include <gtest/gtest.h>

#include "AnimTestWorld.h"
#include "engine/anim/AnimController.h"
#include "engine/anim/RagdollPuppet.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"

using namespace shardshot;

namespace {

class RagdollPuppetTest : public test::AnimTestWorld {
 protected:
  void SetUp() override {
    AnimTestWorld::SetUp();
    Ground();
  }
  // Finds a muscle by the name of its body's object. Without a match it returns the number of
  // muscles, which is not a valid index, so a caller should compare it with the size first.
  size_t Muscle(const RagdollPuppet& p, const std::string& bone) const {
    for (size_t i = 0; i < p.muscles.size(); ++i)
      if (p.muscles[i].body->Object().Name() == bone) return i;
    return p.muscles.size();
  }
};

TEST_F(RagdollPuppetTest, KinematicBodiesTrackTheAnimationExactly) {
  SceneObject& figure = Figure({{"mode", "Kinematic"}});
  auto* puppet = figure.GetComponent<RagdollPuppet>();
  auto* animator = figure.GetComponentInChildren<AnimController>();
  // The bones must be moving, or tracking them would prove nothing.
  ASSERT_TRUE(animator->IsInState("Walk"));
  float worstPosition = 0, worstAngle = 0;
  for (int frame = 0; frame < 120; ++frame) {
    engine.Step();
    // The kick starts half way through, so the second of the two seconds covers a faster change of
    // pose as well.
    if (frame == 60) animator->SetTrigger("LeftKick");
    for (const PuppetMuscle& m : puppet->muscles) {
      EXPECT_TRUE(m.body->IsKinematic());
      // Each body keeps the offset from its bone that it had in the bind pose.
      worstAngle = std::max(worstAngle, puppet->RotationError(&m - puppet->muscles.data()));
    }
    Transform* hipsBone = figure.GetTransform().Find("Model/Hips");
    Transform* hipsBody = figure.GetTransform().Find("Puppet/Hips");
    // Measured in the bone's own space, so the figure's place and heading do not matter; the
    // body's origin should fall on the bone's.
    Vec3 offset = hipsBone->InverseTransformPoint(hipsBody->Position());
    worstPosition = std::max(worstPosition, glm::length(offset - Vec3(0, 0, 0)));
  }
  EXPECT_LT(worstAngle, 0.1f);
  EXPECT_LT(worstPosition, 1e-4f);
  // The arms really moved: the kinematic bodies went with them.
  Transform* arm = figure.GetTransform().Find("Puppet/LeftUpperArm");
  Transform* bone = figure.GetTransform().Find("Model/Hips/Chest/LeftUpperArm");
  // Without this check the angle limits would also hold for a figure that never moved.
  EXPECT_GT(math::Angle(bone->Rotation(), figure.GetTransform().Rotation()), 5.0f);
  EXPECT_LT(math::Angle(arm->Rotation(), bone->Rotation()), 0.1f);
}

TEST_F(RagdollPuppetTest, APushedArmSwingsAndComesBackTowardThePose) {
  // A weak spring without damping lets the push show as a wide swing.
  SceneObject& figure = Figure({{"controller", "Hostage"}, {"muscleSpring", 15}, {"muscleDamper", 0}});
  auto* puppet = figure.GetComponent<RagdollPuppet>();
  ASSERT_EQ(puppet->Mode(), PuppetMode::Active);
  EXPECT_FLOAT_EQ(puppet->muscleSpring, 15);
  engine.RunFrames(60);
  size_t arm = Muscle(*puppet, "LeftUpperArm");
  ASSERT_LT(arm, puppet->muscles.size());
  float settled = puppet->RotationError(arm);
  EXPECT_LT(settled, 8.0f);

  Rigidbody* body = puppet->muscles[arm].body.Get();
  body->AddTorque(Vec3(10, 0, 0), ForceMode::VelocityChange);
  // The huge start value of after makes the check below fail if no frame follows the peak.
  float peak = 0, after = 1e9f;
  int peakFrame = 0;
  Transform* shoulder = figure.GetTransform().Find("Puppet/LeftUpperArm");
  Transform* chest = figure.GetTransform().Find("Puppet/Chest");
  Vec3 anchor = shoulder->Object().GetComponent<HingeJoint>()->Anchor();
  // The joint's anchor lies in the upper arm's space and is converted to the chest's. While the
  // joint holds, the point stays put there, however the two bodies move.
  Vec3 jointOnChest = chest->InverseTransformPoint(shoulder->TransformPoint(anchor));
  float worstGap = 0;
  for (int frame = 0; frame < 180; ++frame) {
    engine.Step();
    float e = puppet->RotationError(arm);
    if (e > peak) {
      peak = e;
      peakFrame = frame;
    }
    // Only frames after a peak count; otherwise the small error at the start of the push would
    // pass for a recovery.
    if (peakFrame > 0 && frame > peakFrame) after = std::min(after, e);
    Vec3 now = chest->InverseTransformPoint(shoulder->TransformPoint(anchor));
    worstGap = std::max(worstGap, glm::length(now - jointOnChest));
  }
  EXPECT_GT(peak, 25.0f) << "the push swings the arm away";
  EXPECT_LT(after, 0.3f * peak) << "the muscle brings it back toward the pose";
  EXPECT_LT(worstGap, 0.05f) << "the shoulder stays joined to the chest";
  // The arm that was not pushed stayed near its pose.
  EXPECT_LT(puppet->RotationError(Muscle(*puppet, "RightUpperArm")), 12.0f);
}

TEST_F(RagdollPuppetTest, AStifferMuscleGivesLessToTheSamePush) {
  // The springs go from weak to stiff and peaks fills in the same order, so the checks at the end
  // compare neighbours.
  std::vector<float> springs = {15, 100, 400}, peaks;
  for (size_t i = 0; i < springs.size(); ++i) {
    // The earlier figures stay in the world, so each new one stands 3 units further along x, at 0,
    // 3 and 6.
    SceneObject& figure = Figure({{"controller", "Hostage"}, {"muscleSpring", springs[i]}, {"muscleDamper", 2}},
                                 Vec3(3.0f * static_cast<float>(i), 0, 0));
    auto* puppet = figure.GetComponent<RagdollPuppet>();
    engine.RunFrames(30);
    size_t arm = Muscle(*puppet, "RightLowerArm");
    // The push is the same for every spring and changes velocity regardless of mass, so the
    // stiffness is the only difference between the figures.
    puppet->muscles[arm].body->AddTorque(Vec3(8, 0, 0), ForceMode::VelocityChange);
    float peak = 0;
    for (int frame = 0; frame < 60; ++frame) {
      engine.Step();
      peak = std::max(peak, puppet->RotationError(arm));
    }
    peaks.push_back(peak);
  }
  // Each comparison is strict: a stiffness that had no effect would give equal peaks and fail.
  EXPECT_GT(peaks[0], peaks[1]);
  EXPECT_GT(peaks[1], peaks[2]);
}

TEST_F(RagdollPuppetTest, SwitchingModesTurnsTheBodiesOverAndBack) {
  // Built without parameters, the figure starts in active mode, as the first check confirms.
  SceneObject& figure = Figure();
  auto* puppet = figure.GetComponent<RagdollPuppet>();
  engine.RunFrames(5);
  for (const PuppetMuscle& m : puppet->muscles) EXPECT_FALSE(m.body->IsKinematic());
  puppet->SetMode(PuppetMode::Kinematic);
  // A few frames give the switch time to take effect before the bodies are compared with the pose.
  engine.RunFrames(3);
  for (size_t i = 0; i < puppet->muscles.size(); ++i) {
    EXPECT_TRUE(puppet->muscles[i].body->IsKinematic());
    EXPECT_LT(puppet->RotationError(i), 0.05f);
  }
  // The way back is tested too: bodies left kinematic would no longer answer to a push.
  puppet->SetMode(PuppetMode::Active);
  engine.RunFrames(3);
  for (const PuppetMuscle& m : puppet->muscles) EXPECT_FALSE(m.body->IsKinematic());
}

}  // namespace
