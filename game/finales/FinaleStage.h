#pragma once
// The root of a finale played on a stage of its own (the sword's launcher, projectile and
// corridor of targets). The level's end-game system places the stage at the path's end, begins it
// when the rig arrives there, points the end-game camera at `cameraTarget` from `cameraShift` at
// `cameraRotation` degrees of pitch, and completes the level when the stage reports that it is
// over. What a beginning sets going is authored in `startEvent`; the stage's own objects end it by
// calling its "Complete" operation.
#include "engine/core/AuthoredEvent.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"

namespace shardshot::EndGame {

class FinaleStage : public Component {
  SHARDSHOT_COMPONENT(FinaleStage)
 public:
  AuthoredEvent startEvent;     // authored: what the finale's start sets going
  Ref<Transform> cameraTarget;  // authored: what the end-game camera follows
  Vec3 cameraShift{0, 3, -6};   // authored: the camera's offset from the target
  float cameraRotation = 15;    // authored: the camera's pitch in degrees
  Event<> completeEvent;        // the finale is over; raised once

  void Describe(Fields& f) override;
  void Awake() override;

  /// Sets the finale going; once.
  void Begin();
  /// Ends the finale; once, however often it is called.
  void Complete();
  bool Begun() const { return _begun; }
  bool Completed() const { return _completed; }

 private:
  bool _begun = false;
  bool _completed = false;
};

}  // namespace shardshot::EndGame
