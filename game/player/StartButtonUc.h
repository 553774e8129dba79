#pragma once
// The breakable 3D start button in front of the rig. Touching it starts the level with the
// starter gun; shooting it, or any gun spawn, breaks it into falling pieces. A target ring
// wanders over it until it breaks.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace shardshot {

class Rigidbody;
class TargetUc;

class StartButtonUc : public Component {
  SHARDSHOT_COMPONENT(StartButtonUc)
 public:
  Event<> spawnGun;          // raised when the button breaks
  Event<> gunSpawned;        // raised from outside once a gun exists
  Event<> spawnGunAndStart;  // raised when the button is touched
  Ref<SceneObject> text;     // the label; may be empty
  Ref<SceneObject> hand;     // the pointing-hand hint; may be empty

  void Describe(Fields& f) override;
  void Start() override;
  void Update() override;

  /// The player touched the button's collider.
  void OnTouched();
  /// Breaks the button: its pieces fall and it takes no more touches.
  void Destroy();
  bool GunSpawnedState() const { return _gunSpawnedState; }
  /// The wandering target ring, until the button breaks.
  TargetUc* GetTargetUc() const { return _targetUc.Get(); }

 private:
  std::vector<Ref<Rigidbody>> _childRigidbody;
  bool _gunSpawnedState = false;
  Ref<TargetUc> _targetUc;
};

}  // namespace shardshot
