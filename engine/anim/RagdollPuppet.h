#pragma once
// An active-ragdoll puppet: physics bodies joined by hinges that follow an animated skeleton.
// Each muscle pairs a body with the bone it follows, keeping the offset between them that they
// had when the puppet woke. The first muscle is the pelvis: it is pinned to its bone (it reaches
// the bone's pose within each physics step), and the rest hang from it through their joints.
//   Kinematic: every body is placed exactly on its bone's animated pose each frame.
//   Active: the limbs are free bodies that a muscle turns toward the rotation their bone has
//   relative to its parent bone, with an angular spring (1/s^2 per radian of error) and damper
//   (1/s on the turn relative to the parent); they carry no weight, so weak muscles make loose,
//   floppy limbs that lag, swing and settle back into the pose.
// The puppet follows its animator's pose as soon as it is written (AnimController::Posed).
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace shardshot {

class AnimController;
class Rigidbody;

enum class PuppetMode { Active, Kinematic };
template <>
struct EnumNames<PuppetMode> {
  static constexpr std::array names{"Active", "Kinematic"};
};

struct PuppetMuscle {
  Ref<Transform> target;  // the animated bone
  Ref<Rigidbody> body;    // the physics body that follows it
  void Describe(Fields& f);
};

class RagdollPuppet : public Component {
  SHARDSHOT_COMPONENT(RagdollPuppet)
 public:
  std::vector<PuppetMuscle> muscles;  // authored; the first is the pelvis
  Ref<AnimController> animator;       // authored: whose pose the puppet follows
  PuppetMode mode = PuppetMode::Active;
  float muscleSpring = 100;
  float muscleDamper = 0;

  void Describe(Fields& f) override;
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

  void SetMode(PuppetMode m);
  PuppetMode Mode() const { return mode; }
  void SetMuscleSpring(float spring) { muscleSpring = spring; }
  void SetMuscleDamper(float damper) { muscleDamper = damper; }
  /// Puts every body on its bone's current pose (what Kinematic mode does after each pose).
  void MatchTargets();
  /// Angle in degrees between a muscle's body and the pose its bone asks of it.
  float RotationError(size_t muscle) const;

 private:
  void ApplyMode();
  void Follow(float dt);
  Vec3 TargetPosition(size_t i) const;
  Quat TargetRotation(size_t i) const;

  bool _started = false;
  bool _subscribed = false;
  std::vector<Vec3> _offsetPosition;  // each body in its bone's space, from the bind pose
  std::vector<Quat> _offsetRotation;
  std::vector<int> _parent;  // the muscle of the nearest bone above, or -1
  std::vector<Quat> _lastTarget;  // bone rotations at the last pose, for the damper
  std::vector<Vec3> _targetSpin;  // their angular velocities
};

}  // namespace shardshot
