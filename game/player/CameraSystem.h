#pragma once
// The rig on the level's path. So far: at level start it stands the rig on the first stop and
// places the 3D start button five units ahead of it, wired to the HUD's gun requests.
#include "engine/ecs/System.h"
#include "game/level/CameraData.h"

namespace shardshot {

class AnimController;
class EmitterUc;
class SceneObject;
class Transform;
struct ShootData;

class CameraSystem : public System {
 public:
  void Inject(Injector& in) override;
  /// Throws std::out_of_range when the path has no stop.
  void Init() override;
  std::string Name() const override { return "CameraSystem"; }

  CameraData* _cameraData = nullptr;
  ShootData* _shootData = nullptr;
  EmitterUc* _emitterUc = nullptr;
  SceneObject* _playerObject = nullptr;
  Transform* _playerTransform = nullptr;
  AnimController* _animator = nullptr;
  int _positionIndex = 0;
  CameraData::ActionState _actionState = CameraData::ActionState::Empty;
  int _stillAlive = -1;
  float _nextTime = 1.0f;
};

}  // namespace shardshot
