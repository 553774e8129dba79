#pragma once
// Equips the selected gun under the camera and decides each frame whether it fires. A shot plays
// its feedback, spawns a bullet, casts a 20-unit aim ray through the reticle and schedules the
// resolution of what it hit: at once, or when a travelling bullet arrives (distance / 13 s).
// It also counts the magazine, reloads, and owns the moment play starts.
//
// The path of one shot. TouchSystem.cpp copies the finger into every TouchComponent, and
// AimSystem.cpp moves the reticle with it (a drag moves it, a tap puts it on the tapped point).
// Run here fires once the gun's animator is "Ready": on the lift for a single-shot gun, every
// ready frame while held for a queue gun. Fire spawns the bullet (BulletUc.cpp; it is only seen,
// it never decides a hit), casts the camera's ray through the reticle and hands the ShotHit
// (ShotHit.h) to the resolver this system was made with, at once or after distance / 13 s.
// EcsStartup.cpp makes it with ShotResolution::Resolve (ShotResolution.cpp), which acts on the
// hit object's tag: an "Enemy" part takes the gun's upgraded damage in BodyColliderUc::Destroy
// (game/enemies/BodyColliderUc.cpp) and sheds layers; a dying enemy's ReceiveDamage reaches
// CreateEnemySystem.cpp, whose KillEnemyEvent and CameraMoveEvent move the rig on in
// CameraSystem.cpp. A "Hostage" hit makes a HostageKillEvent, and play stops.
#include <functional>

#include "engine/ecs/Filter.h"
#include "engine/ecs/System.h"
#include "game/level/EcsComponents.h"
#include "game/level/PlayEndFilters.h"
#include "game/level/ShootData.h"
#include "game/player/ShotHit.h"

namespace shardshot {

class Camera;
class EmitterUc;
class GunSystem;

/// Decides what a shot's hit does once it comes due.
using ShotResolver = std::function<void(GunSystem&, const ShotHit&)>;

class GunSystem : public System {
 public:
  static const int Shoot;       // "Shoot"
  static const int ReloadKey;   // "Reload"
  static const int HideGunKey;  // "HideGun"
  static constexpr float AimDistance = 20;
  static constexpr float BulletTravelSpeed = 13;  // units per second a travelling hit takes

  /// A gun system whose shots go to `resolveShot`; throws std::invalid_argument when it is empty.
  explicit GunSystem(ShotResolver resolveShot);
  /// The gun list leaves with the level.
  ~GunSystem() override;
  void Inject(Injector& in) override;
  void Init() override;
  void Run() override;
  std::string Name() const override { return "GunSystem"; }

  /// Equips the gun chosen in saved progress, once per level.
  void SpawnGun(bool start);
  /// Starts the level from the HUD or the start button: the next shot starts play.
  void SpawnGunAndStart();
  /// The starting shot was fired: it counts against the magazine, the start achievement goes
  /// out once, and play starts.
  void StartPlay();
  /// Closes the shop and thaws the level.
  void ContinuePlay();

  /// Play has started: shots spawn bullets and hit what they aim at.
  bool GameStarted() const { return _gameStarted; }
  /// The level was started from the HUD; its next shot starts play.
  bool PreGameStarted() const { return _preGameStarted; }
  /// The equipped gun's record; empty before a gun is spawned.
  const ShootData::GunStruct& CurrentGun() const { return _currentGun; }
  /// The gun fires every ready frame while the finger is down.
  bool QueueShoot() const { return _queueShoot; }
  /// The gun's hits come due when its bullet arrives.
  bool PhysicShoot() const { return _physicShoot; }
  /// The level's world, where a shot's resolution leaves its events.
  World& GetWorld() const { return *_world; }
  /// The dust a shot raises on this land's ground and scenery; empty when the land names none.
  const TemplateRef& MissPuffTemplate() const { return _missPuffTemplate; }
  /// How far past the aim ray a shot that hit nothing looks for the ground to raise dust on.
  static constexpr float MissPuffReach = 60;

 private:
  void Fire(Entity gun, TouchComponent& t);
  void PreGameStart(GunUc& gun);
  void AimGunAt(Transform& gun, Vec2 screen) const;
  void ScheduleResolution(const ShotHit& shot, float delay);
  Vec2 ReticleScreenPosition(const AimComponent& aim) const;

  void PuffOnGround(const Ray& ray);

  ShotResolver _resolveShot;  // where a shot's hit goes when its delay has passed
  TemplateRef _missPuffTemplate;
  EmitterUc* _emitterUc = nullptr;
  Camera* _camera = nullptr;
  World* _world = nullptr;
  ShootData* _shootData = nullptr;
  Filter<GunComponent, TouchComponent, ObjectComponent> _gunFilter;
  Filter<TouchComponent, AimComponent> _aimFilter;
  PlayEndFilters _playEnds;
  bool _upEvent = false;
  bool _tap = false;
  bool _gameStarted = false;
  bool _playPump1 = false;
  bool _playPump2 = false;
  bool _setReloadSpeed = false;
  int _shootCount = 0;
  bool _queueShoot = false;
  bool _physicShoot = false;
  int _currentShoot = 0;
  ShootData::GunStruct _currentGun;
  bool _spawned = false;
  bool _hideGun = false;
  bool _pause = false;
  bool _preGameStarted = false;
  bool _startAchievement = false;
};

}  // namespace shardshot
