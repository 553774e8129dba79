/*
 * Takes the level from named data records to running systems, and leaves it unstarted when a
 * record has a fault. CheckContent and Start load the records through the same helper, so a
 * content check and a level start apply the same rules, but only Start keeps the copies. Start
 * then fills the camera and enemy data, builds the world and the system group, and injects
 * addresses of this component's members, so those members must outlive the systems. Update does
 * nothing until the group exists, and OnDestroy takes the group down before the world it was built
 * on.
 */
#include "game/startup/EcsStartup.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/enemies/CreateEnemySystem.h"
#include "game/finales/EndGameLocationSystem.h"
#include "game/level/LevelManager.h"
#include "game/level/ShowEnvironmentUc.h"
#include "game/player/AimSystem.h"
#include "game/player/CameraSystem.h"
#include "game/player/GunSystem.h"
#include "game/player/ShotResolution.h"
#include "game/player/TouchSystem.h"
#include "game/props/BombManager.h"
#include "game/screens/EmitterSystem.h"
#include "game/screens/EmitterUc.h"
#include "game/economy/KeyManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/SoundManager.h"

namespace shardshot {

void EcsStartup::Describe(Fields& f) {
  f("mainCamera", mainCamera);
  f("playerObject", playerObject);
  f("shootData", shootData);
  f("emitterUc", emitterUc);
  f("endGameData", endGameData);
  f("enemyListData", enemyListData);
  f("achievementData", achievementData);
}

namespace {
// Loads a data record and checks its own authoring rules; a copy when it loads, else empty.
template <typename T>
bool LoadRecord(const DataRef<T>& ref, const char* field, ContentErrors& errors, const std::string& file,
                const std::string& path, T* out) {
  if (ref.Empty()) {
    errors.Add(file, path + field, "no data record named");
    return false;
  }
  auto* res = Resources::CurrentOrNull();
  if (!res) return false;
  auto record = res->Load(ref);
  if (!record) {
    errors.Add(file, path + field, "the record '" + ref.name + "' did not load");
    return false;
  }
  // The record types need no common base: one without a matching CheckContent still compiles and
  // skips this step. Faults found here are filed under the record's own file, not the component's.
  if constexpr (requires { record->CheckContent(errors, std::string()); })
    record->CheckContent(errors, res->FileName(ref.name));
  // A record that breaks its own rules is still copied and still gives true, so a caller must look
  // at the error list as well.
  if (out) *out = *record;
  return true;
}
}  // namespace

// With a path of "startup" a fault is placed at "startup.shootData", with an empty path at
// "shootData". The null outputs mean the records are checked and then dropped.
void EcsStartup::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  const std::string at = path.empty() ? "" : path + ".";
  LoadRecord<ShootData>(shootData, "shootData", errors, file, at, nullptr);
  LoadRecord<EndGameData>(endGameData, "endGameData", errors, file, at, nullptr);
  LoadRecord<EnemyListData>(enemyListData, "enemyListData", errors, file, at, nullptr);
  LoadRecord<AchievementData>(achievementData, "achievementData", errors, file, at, nullptr);
}

void EcsStartup::Awake() {
  AnalyticsManager::Instance().NextLevel();
  Time::Get().targetFrameRate = 60;
}

void EcsStartup::Start() {
  // Each record is the level's own copy: the shop rewrites gun ownership in it.
  ContentErrors errors;
  const std::string file = "EcsStartup on '" + Object().Name() + "'";
  LoadRecord<ShootData>(shootData, "shootData", errors, file, "", &_shootData);
  LoadRecord<EndGameData>(endGameData, "endGameData", errors, file, "", &_endGameData);
  LoadRecord<EnemyListData>(enemyListData, "enemyListData", errors, file, "", &_enemyListData);
  LoadRecord<AchievementData>(achievementData, "achievementData", errors, file, "", &_achievementData);
  // All four records are tried before this test, so one start logs their faults together.
  // Returning here leaves _systems null, which Update and OnDestroy both allow for.
  if (!errors.Empty()) {
    errors.LogAll();
    Log::Error("The level cannot start: its data records are faulty");
    return;
  }

  BombManager::Initialize(-1);
  Physics::SetGravity(Vec3(0, -6, 0));
  LevelManager& level = LevelManager::Instance();
  _cameraData = level.GetCameraData();
  _enemyData = level.GetEnemyData();
  KeyManager::NewLevel();
  Log::Info("Level start -=-=-=-=-=-=");
  // The index counts from zero: index 0 is reported as level 1.
  AnalyticsManager::Instance().LevelStart(level._levelIndex + 1);

  _world = std::make_unique<World>();
  _systems = std::make_unique<SystemGroup>(*_world);
  _systems->Add(std::make_unique<TouchSystem>());
  _systems->Add(std::make_unique<AimSystem>());
  // The group owns the system; the pointer kept here only serves the getter and is cleared in
  // OnDestroy.
  _gunSystem = &_systems->Add(std::make_unique<GunSystem>(&ShotResolution::Resolve));
  _createEnemySystem = &_systems->Add(std::make_unique<CreateEnemySystem>());
  _systems->Add(std::make_unique<CameraSystem>());
  _systems->Add(std::make_unique<EmitterSystem>());
  _endGameLocationSystem = &_systems->Add(std::make_unique<EndGameLocationSystem>());
  _systems->OneFrame<KillEnemyEvent>().OneFrame<SpawnGoldenEvent>().OneFrame<ChangeGunModeEvent>();
  // Addresses are passed, not copies, so a change to gun ownership in _shootData is seen through
  // the injected pointer.
  _systems->Inject(&_achievementData)
      .Inject(mainCamera.Get())
      .Inject(&_shootData)
      .Inject(&_cameraData)
      .Inject(&_enemyData)
      .Inject(emitterUc.Get())
      .Inject(playerObject.Get())
      .Inject(&_endGameData)
      .Inject(&_enemyListData);
  _systems->Init();
  StartLandSounds();
}

// The land the level plays in has its own music and air, looping under the level's effects.
void EcsStartup::StartLandSounds() {
  const auto* environments = Object().GetEngine().FindObjectOfType<ShowEnvironmentUc>(true);
  const auto* land = environments ? environments->ChosenEnvironment() : nullptr;
  // One loop is enough: a land with ambience but no music still gets its call, and a land with
  // neither makes none.
  if (land && (!land->music.empty() || !land->ambience.empty()))
    SoundManager::Instance().PlayLandLoops(land->name, land->music, land->ambience);
}

void EcsStartup::Update() {
  if (_systems) _systems->Run();
}

void EcsStartup::OnDestroy() {
  if (_systems) {
    _systems->Destroy();
    _systems.reset();
  }
  _gunSystem = nullptr;
  _createEnemySystem = nullptr;
  _endGameLocationSystem = nullptr;
  _world.reset();
}

}  // namespace shardshot
