#include "game/player/CameraSystem.h"

#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ecs/Injector.h"
#include "game/level/ShootData.h"
#include "game/player/StartButtonUc.h"
#include "game/screens/EmitterUc.h"

namespace shardshot {

void CameraSystem::Inject(Injector& in) {
  in(_cameraData);
  in(_shootData);
  in(_emitterUc);
  in(_playerObject);
}

void CameraSystem::Init() {
  _playerTransform = &_playerObject->GetTransform();
  _animator = _playerObject->GetComponent<AnimController>();
  const CameraData::CameraPoint& first = _cameraData->cameraPoints.at(static_cast<size_t>(_positionIndex));
  _playerTransform->SetPositionAndRotation(first.position, math::Euler(first.rotation));
  _actionState = first.actionState;

  Engine& engine = _playerObject->GetEngine();
  auto button = Resources::Current().Load(_shootData->buttonTemplate);
  if (!button) {
    Log::Error("CameraSystem: the start button '{}' did not load", _shootData->buttonTemplate.name);
    return;
  }
  SceneObject& placed =
      button->Instantiate(engine, _playerTransform->Position() + Vec3(0, 0.5f, 5), math::Euler(Vec3(0, 180, 0)));
  StartButtonUc* start = placed.GetComponent<StartButtonUc>();
  if (!start) {
    Log::Error("CameraSystem: the start button '{}' has no StartButtonUc", _shootData->buttonTemplate.name);
    return;
  }
  EmitterUc* emitter = _emitterUc;
  start->spawnGun.AddListener(emitter->Life(), [emitter] { emitter->spawnGun.Invoke(); });
  start->spawnGunAndStart.AddListener(emitter->Life(), [emitter] { emitter->spawnGunAndStart.Invoke(); });
  Ref<StartButtonUc> ref = MakeRef(start);
  emitter->gunSpawned.AddListener(start->Life(), [ref] { ref->gunSpawned.Invoke(); });
}

}  // namespace shardshot
