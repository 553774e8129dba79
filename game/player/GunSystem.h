#pragma once
// Equips the selected gun under the camera and decides each frame whether it fires. A shot plays
// its feedback, spawns a bullet, casts a 20-unit aim ray through the reticle and schedules the
// resolution of what it hit: at once, or when a travelling bullet arrives (distance / 13 s).
// It also counts the magazine, reloads, and owns the moment play starts.
#include <functional>

#include "engine/ecs/Filter.h"
#include "engine/ecs/System.h"
#include "game/level/EcsComponents.h"
#include "game/level/ShootData.h"
#include "game/player/ShotHit.h"

namespace shardshot {

class Camera;
class EmitterUc;

class GunSystem : public System {
 public:
  static const int Shoot;       // "Shoot"
  static const int ReloadKey;   // "Reload"
  static const int HideGunKey;  // "HideGun"
  static constexpr float AimDistance = 20;
  static constexpr float BulletTravelSpeed = 13;  // units per second a travelling hit takes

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

  /// Where a shot's hit goes when its delay has passed: the shot resolution unless replaced.
  std::function<void(const ShotHit&)> _resolveShot;

  EmitterUc* _emitterUc = nullptr;
  Camera* _camera = nullptr;
  World* _world = nullptr;
  ShootData* _shootData = nullptr;
  Filter<GunComponent, TouchComponent, ObjectComponent> _gunFilter;
  Filter<TouchComponent, AimComponent> _aimFilter;
  Filter<LoseEvent> _loseFilter;
  Filter<HostageKillEvent> _hostageKillFilter;
  Filter<WinEvent> _winFilter;
  Filter<ShopEvent> _shopFilter;
  Filter<BonusEvent> _bonusFilter;
  Filter<EndGameEvent> _endGameFilter;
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

 private:
  void Fire(Entity gun, TouchComponent& t);
  void PreGameStart(GunUc& gun);
  void AimGunAt(Transform& gun, Vec2 screen) const;
  void ScheduleResolution(const ShotHit& shot, float delay);
  Vec2 ReticleScreenPosition(const AimComponent& aim) const;
};

}  // namespace shardshot
