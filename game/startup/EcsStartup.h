#pragma once
// Builds the level's World and its systems, hands them the shared objects, runs them once per
// frame and tears them down with the scene. It also starts the music and ambience of the land the
// level plays in.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ecs/SystemGroup.h"
#include "engine/ecs/World.h"
#include "game/level/AchievementData.h"
#include "game/level/CameraData.h"
#include "game/level/EndGameData.h"
#include "game/level/EnemyData.h"
#include "game/level/EnemyListData.h"
#include "game/level/ShootData.h"

namespace shardshot {

class Camera;
class EmitterUc;
class GunSystem;
class CreateEnemySystem;
class EndGameLocationSystem;

class EcsStartup : public Component {
  SHARDSHOT_COMPONENT(EcsStartup)
 public:
  Ref<Camera> mainCamera;
  Ref<SceneObject> playerObject;
  DataRef<ShootData> shootData;
  Ref<EmitterUc> emitterUc;
  DataRef<EndGameData> endGameData;
  DataRef<EnemyListData> enemyListData;
  DataRef<AchievementData> achievementData;
  CameraData _cameraData;
  EnemyData _enemyData;
  std::unique_ptr<World> _world;
  std::unique_ptr<SystemGroup> _systems;

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  /// The level's own copies of the data records, which the systems share.
  ShootData& GetShootData() { return _shootData; }
  World* GetWorld() const { return _world.get(); }
  GunSystem* GetGunSystem() const { return _gunSystem; }
  /// The system holding the level's enemies; null before the level starts.
  CreateEnemySystem* GetCreateEnemySystem() const { return _createEnemySystem; }
  EndGameLocationSystem* GetEndGameLocationSystem() const { return _endGameLocationSystem; }

 private:
  void StartLandSounds();
  ShootData _shootData;
  EndGameData _endGameData;
  EnemyListData _enemyListData;
  AchievementData _achievementData;
  GunSystem* _gunSystem = nullptr;
  CreateEnemySystem* _createEnemySystem = nullptr;
  EndGameLocationSystem* _endGameLocationSystem = nullptr;
};

}  // namespace shardshot
