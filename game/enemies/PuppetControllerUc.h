#pragma once
// Knocks a ragdoll enemy's root body back when a body part is hit, lets it fall for a while and
// then stands it up again: upright, at its start height. Knock-back vectors are given in the
// enemy's start frame (+z along its own forward, +y up).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace shardshot {

class Rigidbody;

class PuppetControllerUc : public Component {
  SHARDSHOT_COMPONENT(PuppetControllerUc)
 public:
  /// Name of the stand-up routine.
  static constexpr const char* OffPuppetRoutine = "OffPuppet";

  float returnRotationSpeed = 100;  // degrees per second back to the start rotation
  float returnYPositionSpeed = 1;   // units per second back to the start height

  void Describe(Fields& f) override;
  /// Caches the bodies and the start pose, freezes the root's rotation, evens out the bodies.
  void Start() override;
  /// Keeps a knocked-over enemy's drift slow, whatever pushes it.
  void FixedUpdate() override;

  /// Pushes and turns the root (once a frame, however many hits land in it), then restarts the
  /// wait of `fallDuration` before the stand-up.
  void OnPuppet(const Vec3& ragdollForce, const Vec3& ragdollTorque, float fallDuration);
  /// The stand-up: waits the fall, then steps the root back upright and up to its start height.
  Routine OffPuppet();

  /// Whether the stand-up has begun stepping the root back.
  bool StandingUp() const { return _standingUp; }
  float StartPosY() const { return _startPosY; }
  const Quat& StartRotation() const { return _startRotation; }

 private:
  void CacheStart();
  bool NeedsToStand() const;
  static Vec3 CappedDrift(Vec3 velocity);

  Ref<Rigidbody> _mainRigidbody;
  std::vector<Ref<Rigidbody>> _allRigidbodies;
  Quat _startRotation = math::Identity();
  float _startPosY = 0;
  float _fallDuration = 0;
  Ref<Transform> _playerTransform;
  bool _cached = false;
  bool _standingUp = false;
  int _lastKnockFrame = -1;  // the frame of the last push
  bool _knocked = false;     // from a push to the end of the stand-up
};

}  // namespace shardshot
