/*
 * Turns touch input into shots. SpawnGun builds the gun model under the camera and gives it an
 * entity holding the gun, touch and object components that Run walks. Run reads the animator's
 * state and the touch, and calls Fire when both allow a shot. Fire casts the ray and passes a
 * ShotHit through ScheduleResolution to the resolver, which may call back into StartPlay and
 * ContinuePlay. Before `_gameStarted` is set, a shot spawns no bullet here and leaves the magazine
 * alone, though its ray is still cast and resolved.
 */
#include "game/player/GunSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/device/Haptics.h"
#include "engine/device/Input.h"
#include "engine/ecs/Injector.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/UpgradeManager.h"
#include "game/base/GEventPool.h"
#include "game/base/GInvoke.h"
#include "game/level/GameEvents.h"
#include "game/level/ShowEnvironmentUc.h"
#include "game/player/AimSystem.h"
#include "game/player/BulletUc.h"
#include "game/player/GunUc.h"
#include "game/player/ShotResolution.h"
#include "game/screens/EmitterUc.h"
#include "game/economy/GunManager.h"
#include "game/services/PlayStats.h"
#include "game/services/SoundManager.h"
#include "game/services/TremblingManager.h"

namespace shardshot {

const int GunSystem::Shoot = AnimController::StringToHash("Shoot");
const int GunSystem::ReloadKey = AnimController::StringToHash("Reload");
const int GunSystem::HideGunKey = AnimController::StringToHash("HideGun");

namespace {
// States that Run polls on the gun's animator, unlike the keys above, which are triggers this code
// sets.
const int kReadyState = AnimController::StringToHash("Ready");
const int kPump1State = AnimController::StringToHash("Pump_1");
const int kPump2State = AnimController::StringToHash("Pump_2");
}  // namespace

// An empty resolver is refused here, at construction, because calling an empty std::function would
// otherwise throw at the first shot that hits something.
GunSystem::GunSystem(ShotResolver resolveShot) : _resolveShot(std::move(resolveShot)) {
  if (!_resolveShot) throw std::invalid_argument("GunSystem: no shot resolver");
}

void GunSystem::Inject(Injector& in) {
  in(_emitterUc);
  in(_camera);
  in(_world);
  in(_shootData);
  in(_gunFilter);
  in(_aimFilter);
  _playEnds.Inject(in);
}

GunSystem::~GunSystem() { GunManager::SetGunCount(0); }

// The gun count is published from this level's list and goes back to zero in the destructor. The
// pause and continue listeners only flip `_pause`, which makes Run return before it reads any
// touch.
void GunSystem::Init() {
  GunManager::SetGunCount(static_cast<int>(_shootData->guns.size()));
  _emitterUc->spawnGun.AddListener(_emitterUc->Life(), [this] { SpawnGun(false); });
  _emitterUc->spawnGunAndStart.AddListener(_emitterUc->Life(), [this] { SpawnGunAndStart(); });
  GEventPool::AddListener<AchievementEvents::PauseEvent>(*_emitterUc, [this](const auto&) { _pause = true; });
  GEventPool::AddListener<AchievementEvents::ContinueEvent>(*_emitterUc, [this](const auto&) { _pause = false; });
  if (auto* environments = _emitterUc->Object().GetEngine().FindObjectOfType<ShowEnvironmentUc>(true))
    if (const auto* land = environments->ChosenEnvironment()) _missPuffTemplate = land->missPuffTemplate;
}

void GunSystem::SpawnGun(bool start) {
  // Goes out even when a gun is already equipped, because the guard against a second spawn comes
  // after it.
  if (!start) _emitterUc->gunSpawned.Invoke();
  if (_spawned) return;
  int g = GunManager::GetGunIndex();
  _currentGun = _shootData->guns.at(static_cast<size_t>(g));
  SoundManager::Instance().ChangeGunIndex(g);
  _shootCount = _currentGun.shootCount;
  _queueShoot = _currentGun.queueShoot;
  _physicShoot = _currentGun.physicShoot;
  _currentShoot = 0;

  Engine& engine = _emitterUc->Object().GetEngine();
  auto gunTemplate = Resources::Current().Load(_currentGun.gunTemplate);
  if (!gunTemplate) {
    Log::Error("GunSystem: the gun '{}' has no model '{}'", _currentGun.gunName, _currentGun.gunTemplate.name);
    // `_spawned` is still false here, so Run stays idle and a later call tries to equip again.
    return;
  }
  SceneObject& gun = gunTemplate->Instantiate(engine, Vec3(0), math::Identity());
  gun.GetTransform().SetParent(&_camera->GetTransform(), true);
  gun.GetTransform().SetLocalPosition(_currentGun.gunPosition);

  // Run's filter needs all three components on this entity; without the touch component the gun
  // would never be visited.
  Entity e = _world->NewEntityWith(ObjectComponent{gun.GetRef(), gun.GetTransformRef()});
  _world->Add<GunComponent>(e) = GunComponent{MakeRef(gun.GetComponent<GunUc>()), false, _queueShoot, _physicShoot, 0};
  _world->Add<TouchComponent>(e);

  _emitterUc->SetGunName(_currentGun.gunName);
  _spawned = true;
  _world->NewEntityWith(ChangeGunModeEvent{});
  GunManager::ClearRewardedWeapon();
  // A single-shot gun sends its start achievement as soon as it is equipped, a queue gun only in
  // StartPlay. `_startAchievement` keeps the two places from both sending it.
  if (!_queueShoot && !_startAchievement) {
    GEventPool::SendMessage(AchievementEvents::StartAchievementEvent{false});
    _startAchievement = true;
  }
}

// With a gun already equipped this only closes the shop and arms the starting shot. Passing true
// to SpawnGun keeps `gunSpawned` from going out.
void GunSystem::SpawnGunAndStart() {
  ContinuePlay();
  _preGameStarted = true;
  if (!_spawned) SpawnGun(true);
}

void GunSystem::ContinuePlay() {
  _playEnds.CloseShop();
  _world->NewEntityWith(ContinueEvent{});
}

void GunSystem::Run() {
  if (!_spawned || _pause) return;
  // An open shop holds no gun: before play starts a shot only aims, and may start the level.
  const PlayEnds ends = _playEnds.Now();
  if (ends.lose || ends.hostageKill || ends.win || ends.bonus) return;
  if (ends.endGame) {
    // The finale lasts many frames, so the flag sets the hide trigger on the first of them only.
    if (!_hideGun) {
      for (auto entry : _gunFilter)
        if (GunUc* u = entry.Get<GunComponent>().GunUc.Get(); u && u->animator) u->animator->SetTrigger(HideGunKey);
      _hideGun = true;
    }
    return;
  }

  for (auto entry : _gunFilter) {
    GunComponent& gun = entry.Get<GunComponent>();
    TouchComponent& t = entry.Get<TouchComponent>();
    GunUc* u = gun.GunUc.Get();
    AnimController* a = u ? u->animator.Get() : nullptr;
    if (a) {
      // The upgrade's coefficient sets the speed of the whole controller, once, on the first frame
      // that finds an animator.
      if (!_setReloadSpeed) {
        a->SetSpeed(UpgradeManager::GetReloadCoefficient(_currentGun.gunName));
        _setReloadSpeed = true;
      }
      gun.ReadyToShoot = a->IsInState(kReadyState);
      // Coming back to the ready state rearms both pump sounds. Within one cycle each plays once,
      // however many frames its state lasts.
      if (gun.ReadyToShoot) _playPump1 = _playPump2 = false;
      if (!_playPump1 && a->IsInState(kPump1State)) {
        SoundManager::Instance().PlayPump1();
        _playPump1 = true;
      }
      if (!_playPump2 && a->IsInState(kPump2State)) {
        SoundManager::Instance().PlayPump2();
        _playPump2 = true;
      }
    }
    // Remembers a touch until Fire clears it. A finger lifted while a single-shot gun is still
    // reloading therefore fires on the first ready frame after that.
    if (t.Touched) _upEvent = true;

    bool fire = gun.ReadyToShoot && (_queueShoot ? t.Touched : !t.Touched && _upEvent);
    if (!fire) {
      // While the finger is held and no shot is due, the gun follows the reticle. Before play
      // starts it keeps its pose.
      if (t.Touched && _gameStarted)
        for (auto aim : _aimFilter)
          AimGunAt(*entry.Get<ObjectComponent>().Transform, ReticleScreenPosition(aim.Get<AimComponent>()));
      continue;
    }
    Fire(entry, t);
    return;  // at most one shot per frame
  }
}

Vec2 GunSystem::ReticleScreenPosition(const AimComponent& aim) const {
  RectTransform* reticle = aim.UiRect.Get();
  if (!reticle) return Vec2(0);
  return reticle->ScreenRect().Center();
}

// Turns the gun toward a screen point: up to 15 degrees of pitch and 10 of yaw.
void GunSystem::AimGunAt(Transform& gun, Vec2 screen) const {
  Vec2 size = Input::Current().ScreenSize();
  float up = (size.y - screen.y) / size.y;  // 0 at the bottom of the screen, 1 at the top
  // The pitch is negated so that a higher point gives a negative angle. On a screen 1000 high, y =
  // 250 gives up = 0.75, a lerp of 7.5 and a pitch of -7.5; the centre of the screen gives zero
  // for both angles.
  gun.SetLocalEulerAngles(Vec3(-math::Lerp(-15.0f, 15.0f, up), math::Lerp(-10.0f, 10.0f, screen.x / size.x), 0));
}

void GunSystem::Fire(Entity gunEntity, TouchComponent& t) {
  GunComponent& gun = _world->Get<GunComponent>(gunEntity);
  Transform& gunTransform = *_world->Get<ObjectComponent>(gunEntity).Transform;
  GunUc* u = gun.GunUc.Get();
  AnimController* a = u ? u->animator.Get() : nullptr;

  Log::Info("Shoot");
  // Uses up the remembered touch, so a single-shot gun needs a new one before it fires again.
  _upEvent = false;
  if (AimSystem::IsTap(t.StartPosition, t.TouchPosition)) {
    _tap = true;
    // Run turns the gun only on held frames, so a tap is followed here, before the bullet takes
    // its place and rotation from the muzzle.
    if (!_queueShoot && _gameStarted) AimGunAt(gunTransform, t.TouchPosition);
  }
  if (_gameStarted) {
    ++PlayStats::Current().shots;
    SoundManager::Instance().PlayShot();
  }
  Engine& engine = _emitterUc->Object().GetEngine();
  Haptics::Of(engine).Pulse(HapticStrength::Heavy);
  if (_queueShoot) TremblingManager::Instance().Trembling(TremblingManager::TremblingType::Light);

  // Stays null before play starts, or when the template, the gun component or the muzzle is
  // missing; the code below checks for that.
  BulletUc* bullet = nullptr;
  if (_gameStarted) {
    if (auto t = Resources::Current().Load(_currentGun.bulletTemplate); t && u && u->shootPoint) {
      SceneObject& b = t->Instantiate(engine, u->shootPoint->Position(), u->shootPoint->Rotation());
      bullet = b.GetComponent<BulletUc>();
    }
    if (a) a->SetTrigger(Shoot);
    ++_currentShoot;
    if (gun.ShootsInQueue > 0) --gun.ShootsInQueue;
    // The starting shot was already counted by StartPlay. With a magazine of 6 it makes the count
    // 1, and the fifth shot after it reaches 6, triggers the reload and resets the count.
    if (_currentShoot >= _shootCount) {
      if (a) a->SetTrigger(ReloadKey);
      _currentShoot = 0;
    }
  }

  auto firstAim = _aimFilter.begin();
  if (firstAim == _aimFilter.end()) return;
  // Before play a tap aims at the finger itself; in all other cases the reticle decides.
  Vec2 aimPoint = _tap && !_gameStarted ? t.TouchPosition : ReticleScreenPosition((*firstAim).Get<AimComponent>());
  _tap = false;

  Ray ray = _camera->ScreenPointToRay(aimPoint);
  auto hit = Physics::Raycast(ray.origin, ray.direction, AimDistance, _shootData->shootMask.bits);
  if (hit) {
    // Measured to the hit object's position, not to the point of impact. It sets the delay below
    // and the reach of chains in the resolution.
    float distance = glm::distance(gunTransform.Position(), hit->object->GetTransform().Position());
    ShotHit shot{hit->object->GetRef(), *hit, ray, distance, MakeRef(u), MakeRef(bullet)};
    // A travelling hit 6.5 units away comes due after 6.5 / 13 = 0.5 seconds. Before play the
    // delay is zero, and ShotResolution adds the travel time itself when the start button is hit.
    ScheduleResolution(shot, _physicShoot && _gameStarted ? distance / BulletTravelSpeed : 0);
    if (_preGameStarted) {
      if (u) PreGameStart(*u);
    } else if (_gameStarted && bullet) {
      bullet->SetTarget(glm::normalize(hit->point - bullet->GetTransform().Position()));
      // The bullet gets the same delay as the resolution, so it disappears as its hit comes due.
      if (_physicShoot) bullet->Destroy(distance / BulletTravelSpeed);
    }
  } else if (_preGameStarted) {
    if (u) PreGameStart(*u);
  } else if (_gameStarted) {
    if (bullet) bullet->SetTarget(glm::normalize(ray.direction));
    PuffOnGround(ray);
  }
}

// A shot that hit nothing it could affect still lands somewhere: dust rises where its line meets
// the ground or the scenery further on. A look only; the shot has no other effect.
void GunSystem::PuffOnGround(const Ray& ray) {
  if (_missPuffTemplate.Empty()) return;
  constexpr unsigned kGroundAndScenery = Layers::Mask(Layers::Ground) | Layers::Mask(Layers::Default);
  // Cast again from the same origin, with a longer reach and only the ground and default layers.
  // The nearest object decides: if it is tagged or part of an enemy, no dust rises.
  const auto ground = Physics::Raycast(ray.origin, ray.direction, MissPuffReach, kGroundAndScenery);
  if (ground && ShotResolution::IsScenery(*ground->object)) ShotResolution::MissPuff(*this, *ground);
}

// The first shot after a start from the HUD starts play; it spawns no bullet.
void GunSystem::PreGameStart(GunUc& gun) {
  if (gun.animator) gun.animator->SetTrigger(Shoot);
  SoundManager::Instance().PlayShot();
  StartPlay();
  _preGameStarted = false;
}

void GunSystem::StartPlay() {
  ++_currentShoot;
  if (!_startAchievement) {
    GEventPool::SendMessage(AchievementEvents::StartAchievementEvent{_queueShoot});
    _startAchievement = true;
  }
  _gameStarted = true;
}

void GunSystem::ScheduleResolution(const ShotHit& shot, float delay) {
  // The lambda copies the ShotHit, because Fire's own is a local that is gone when a delayed hit
  // comes due.
  GInvoke::Delay(*_emitterUc, [this, shot] { _resolveShot(*this, shot); }, delay);
}

}  // namespace shardshot
