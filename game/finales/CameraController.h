#pragma once
// The end-game follow camera on the player camera. It sleeps until the finale wakes it: then,
// every physics step, it closes in on its target at a fixed offset and pitch (the flying giant,
// or the sword's projectile), and switches to a wider view once the giant has landed. The pitch
// is the view's: a turn the rig's walk left on the camera below this object is made up for.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot::EndGame {

class CameraController : public Component {
  SHARDSHOT_COMPONENT(CameraController)
 public:
  static constexpr float TurnRate = 5;          // share of the way the pitch turns per second
  static constexpr float KickViewSeconds = 0.1f;  // real time the landing view keeps its first pitch

  Ref<Transform> target;                // what the camera follows; set when the finale starts
  Vec3 shift{0, 3, -6};                 // authored: follow offset during flight
  float rotation = 15;                  // authored: pitch in degrees during flight
  float speed = 3;                      // authored: follow rate per second
  Vec3 onGroundShift{0, 5, -9};         // authored: follow offset once the giant has landed
  float onGroundKickRotation = 30;      // authored: pitch for the first moment after landing
  float onGroundRotation = 20;          // authored: pitch after landing

  void Describe(Fields& f) override;
  /// Takes the authored view, then sleeps until the finale enables it.
  void Start() override;
  void FixedUpdate() override;

  /// The landed view: a wider offset, first at the kick pitch and 0.1 s of real time later at
  /// the landed one.
  void BroadView();
  /// Follows `followed` from `offset` at `rotationDegrees` of pitch from now on, and wakes up.
  void Follow(Transform* followed, const Vec3& offset, float rotationDegrees);

  const Vec3& CurrentShift() const { return _currentShift; }
  float CurrentRotation() const { return _currentRotation; }

 private:
  Vec3 _currentShift{0};
  float _currentRotation = 0;
  // The camera this object carries: the pitch is the view's, whatever turn the rig's walk left
  // on it.
  Ref<Transform> _view;
};

}  // namespace shardshot::EndGame
