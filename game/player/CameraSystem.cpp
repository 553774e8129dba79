/*
 * Moves the player's rig from stop to stop along the level's path and steers the camera on the
 * way. Init puts the rig on the first stop; Run then measures the distance to the current target,
 * moves and turns the rig by it, and SetPoint replaces the target. Walks, jumps and stairs lead on
 * by arriving, while a fight leads on through KillAdvance, which takes CameraMoveEvent entities
 * from the world. Past the last stop EndOfPath starts the finale or schedules the win.
 */
#include "game/player/CameraSystem.h"

#include <cmath>

#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/ecs/Injector.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/enemies/EnemyUc.h"
#include "game/level/AchievementData.h"
#include "game/base/GEventPool.h"
#include "game/base/GInvoke.h"
#include "game/level/GameEvents.h"
#include "game/level/LevelManager.h"
#include "game/level/PauseControllerUc.h"
#include "game/level/ShootData.h"
#include "game/player/StartButtonUc.h"
#include "game/screens/EmitterUc.h"
#include "game/screens/RewardedEnemyScreenUc.h"
#include "game/services/AdsManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/SoundManager.h"

namespace shardshot {

const int CameraSystem::RunKey = AnimController::StringToHash("Run");
const int CameraSystem::JumpKey = AnimController::StringToHash("Jump");
const int CameraSystem::ShootKey = AnimController::StringToHash("Shoot");

namespace {
using State = CameraData::ActionState;

// Where a fight aims when every counted enemy has lost its component.
constexpr Vec3 kFallbackAimPoint{0, 6.7f, 0};

Quat LookFrom(const Vec3& from, const Vec3& to) { return math::LookRotation(to - from); }
}  // namespace

void CameraSystem::Inject(Injector& in) {
  in(_achievementData);
  in(_camera);
  in(_cameraData);
  in(_shootData);
  in(_emitterUc);
  in(_playerObject);
  in(_world);
  in(_enemyFilter);
  in(_aimFilter);
  in(_gunFilter);
  in(_killEnemyFilter);
  in(_cameraMoveFilter);
  _playEnds.Inject(in);
  in(_endGameFlyFilter);
}

void CameraSystem::Init() {
  GEventPool::AddListener<PauseControllerUc::GlobalPauseEvent>(*_emitterUc, [this](const auto&) {
    SoundManager::Instance().StopSteps();
    // Clearing the flag lets Footsteps start the sound again after the pause if the rig still has
    // far enough to walk.
    _playSteps = false;
    _globalPause = true;
  });
  GEventPool::AddListener<PauseControllerUc::GlobalContinueEvent>(*_emitterUc,
                                                                  [this](const auto&) { _globalPause = false; });

  _playerTransform = &_playerObject->GetTransform();
  _animator = _playerObject->GetComponent<AnimController>();
  if (!_animator) Log::Error("CameraSystem: the rig '{}' has no AnimController", _playerObject->Name());
  const CameraData::CameraPoint& first = _cameraData->cameraPoints.at(static_cast<size_t>(_positionIndex));
  _playerTransform->SetPositionAndRotation(first.position, math::Euler(first.rotation));
  // Set before SetPoint(0), which reads it as the old state: a level that opens on a fight then
  // announces its task, provided the stop lies away from the initial _position.
  _actionState = first.actionState;
  SetPoint(0);

  PlaceStartButton();

  GEventPool::AddListener<AchievementEvents::PauseEvent>(*_emitterUc, [this](const auto&) { _pause = true; });
  GEventPool::AddListener<AchievementEvents::ContinueEvent>(*_emitterUc, [this](const auto&) { _pause = false; });
}

// Needs the rig already on its first stop, since the button is placed relative to it. The button's
// two requests are passed on to the HUD, and the HUD's gunSpawned is passed back to the button.
// Each listener is tied to the life of the object its lambda calls.
void CameraSystem::PlaceStartButton() {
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

void CameraSystem::SetPoint(int index) {
  // -1 means the enemies of this stop are not counted yet; Run takes the count when it next finds
  // one in a fight.
  _stillAlive = -1;
  if (index >= static_cast<int>(_cameraData->cameraPoints.size())) {
    EndOfPath();
    return;
  }
  const CameraData::CameraPoint& p = _cameraData->cameraPoints.at(static_cast<size_t>(index));
  const State old = _actionState;
  State state = p.actionState;
  if (state == State::Bonus) {
    _useRotation = true;
    if (AdsManager::Instance().IsRewardedAdReady()) {
      if (_playEnds.Now().bonus) return;  // the offer is already up
      WaitPlayerAnswer();
      _world->NewEntityWith(BonusEvent{});
    } else {
      // No offer: the enemy system passes over the bonus group, while the rig still walks to
      // the bonus stop's place and waits there for the kill advance the skip produces.
      _world->NewEntityWith(SkipGoldenEvent{});
      // The nested call sets up the following stop, then the lines below put the bonus stop's
      // place, rotation and fight state back over it. _positionIndex stays ahead, so a later
      // advance counts from the stop after the bonus.
      SetPoint(++_positionIndex);
    }
    state = State::Fight;
  } else {
    _useRotation = false;
  }

  const Vec3 previous = _position;
  _actionState = state;
  _position = p.position;
  _rotation = math::Euler(p.rotation);
  _startDistance.reset();  // every jump measures its own arc
  // Sent only on leaving a fight for a different place, so the walk stops between two fights do
  // not send it again.
  if (old == State::Fight && _position != previous) ShowAchievementOffer(index);
}

// The achievement controller learns which task belongs to the fight the rig heads for.
void CameraSystem::ShowAchievementOffer(int index) {
  using Type = AchievementData::AchievementType;
  Type type = Type::None;
  const int next = NextFightPoint(index);
  const int level = LevelManager::Instance()._levelIndex;
  // Index 0 and the -1 for "no fight left" both fail this test, and the message then carries None.
  // If several tasks name the same point, the last one in the list wins.
  if (next > 0 && _achievementData && level >= 0 &&
      level < static_cast<int>(_achievementData->achievements.size())) {
    for (const auto& task : _achievementData->achievements[static_cast<size_t>(level)].achievements)
      if (task.pointNumber == next) type = task.type;
  }
  GEventPool::SendMessage(AchievementEvents::ShowRewardEvent{type});
}

int CameraSystem::NextFightPoint(int startIndex) const {
  const auto& points = _cameraData->cameraPoints;
  for (size_t i = static_cast<size_t>(std::max(startIndex, 0)); i < points.size(); ++i) {
    if (points[i].actionState != State::Fight) continue;
    Log::Info("Index: {0}", points[i].index);
    // This is the index written in the point's data, not its place in the list; the tasks'
    // pointNumber is compared with it.
    return points[i].index;
  }
  Log::Info("Index: -1");
  return -1;
}

void CameraSystem::EndOfPath() {
  const bool finale = !LevelManager::Instance()._rewarded &&
                      AnalyticsManager::Instance()._endGameState == EndGameState::Yes;
  if (finale) {
    for (auto aim : _aimFilter)
      if (RectTransform* reticle = aim.Get<AimComponent>().UiRect.Get())
        if (Image* image = reticle->GetComponent<Image>()) image->SetEnabled(false);
    if (!_playEnds.Now().endGame) {
      _world->NewEntityWith(EndGameEvent{});
      _emitterUc->HideBomb();
    }
    _endGamePosition = _cameraData->cameraPoints.back().position;
    // Stopped here because the next Run sees the finale's marker and goes to ApproachFinale, which
    // touches neither the run animation nor the footsteps.
    if (_animator) _animator->SetBool(RunKey, false);
    SoundManager::Instance().StopSteps();
    return;
  }
  // A last walk stop reaches here every frame; later completions would change nothing.
  if (_completionScheduled) return;
  _completionScheduled = true;
  EmitterUc* emitter = _emitterUc;
  World* world = _world;
  // The delayed call belongs to the HUD and may come after this system is gone. The watch has then
  // expired and the world is not touched, though the complete screen is still asked for.
  std::weak_ptr<const void> systemLife = _life.Watch();
  GInvoke::Delay(*_emitterUc, [emitter, world, systemLife] {
    emitter->ActivateCompleteScreen();
    if (!systemLife.expired() && world->Count<WinEvent>() == 0) world->NewEntityWith(WinEvent{});
  }, CompleteDelay);
}

// Either answer adds its own marker and deletes the BonusEvent ones. SetPoint adds that marker
// right after this returns, and PlayerShoot triggers no shot in a frame that starts with it
// present.
void CameraSystem::WaitPlayerAnswer() {
  if (SceneObject* screen = _emitterUc->rewardedEnemyScreen.Get()) screen->SetActive(true);
  else Log::Error("CameraSystem: the HUD '{}' has no rewardedEnemyScreen", _emitterUc->Object().Name());
  _emitterUc->HideTutorial();
  RewardedEnemyScreenUc* offer = _emitterUc->rewardedEnemyScreenUc.Get();
  if (!offer) {
    Log::Error("CameraSystem: the HUD '{}' has no rewardedEnemyScreenUc; the offer cannot be answered",
               _emitterUc->Object().Name());
    return;
  }
  EmitterUc* emitter = _emitterUc;
  World* world = _world;
  std::weak_ptr<const void> systemLife = _life.Watch();
  auto answer = [emitter, world, systemLife](auto event, Event<>& listeners) {
    if (!systemLife.expired()) {
      world->NewEntityWith(event);
      for (Entity e : Filter<BonusEvent>(*world)) world->DelEntity(e);
    }
    listeners.RemoveAllListeners();
    emitter->ShowTutorial(false);
  };
  Ref<RewardedEnemyScreenUc> ref = MakeRef(offer);
  offer->summonButtonEvent.AddListener(offer->Life(), [answer, ref] { answer(SpawnGoldenEvent{}, ref->summonButtonEvent); });
  offer->skipEvent.AddListener(offer->Life(), [answer, ref] { answer(SkipGoldenEvent{}, ref->skipEvent); });
}

void CameraSystem::Run() {
  if (_pause) {
    // The early return skips the line that normally updates the run animation, so the rig would
    // otherwise keep running on the spot.
    if (_animator) _animator->SetBool(RunKey, false);
    return;
  }
  if (!_endGameFlyFilter.IsEmpty()) return;  // the finale's camera has taken over
  const float s = _cameraData->cameraSpeed;
  const float dt = Time::Get().deltaTime;
  // Read once, so the whole frame works from one answer. A marker that SetPoint adds later in this
  // frame takes effect in the next one.
  const PlayEnds ends = _playEnds.Now();
  if (ends.endGame) {
    ApproachFinale(s, dt);
    return;
  }
  // A win and the golden offer leave the rig walking: to the path's end, to the bonus stop.
  if (ends.lose || ends.shop || ends.hostageKill) return;

  ReadReticleOffset();
  const Vec3 from = _playerTransform->Position();
  // Measured before this frame's move and shared by all the steps below, so arrival is noticed in
  // the frame after the rig comes close enough.
  const float d = glm::distance(from, _position);

  Vec3 centreSum(0);
  int count = 0;
  for (auto enemy : _enemyFilter) {
    EnemyUc* uc = enemy.Get<EnemyComponent>().EnemyUc.Get();
    if (!uc) {
      // An enemy that has lost its component adds no position, but it keeps the count above zero
      // so that the camera goes on aiming.
      _stillAlive = 1;
      continue;
    }
    Transform* centre = uc->center ? uc->center.Get() : &uc->GetTransform();
    centreSum += centre->Position();
    // The count is taken at the first usable enemy, before this frame's kills come off. Three
    // enemies give 3, a report with Count 2 leaves 1, and the camera stops following the fight at
    // 0.
    if (++count == 1 && _actionState == State::Fight && _stillAlive == -1)
      _stillAlive = static_cast<int>(_enemyFilter.Count());
  }
  if (!_killEnemyFilter.IsEmpty()) _stillAlive -= _killEnemyFilter.Get<KillEnemyEvent>(_killEnemyFilter.First()).Count;

  if (_stillAlive > 0 && _actionState == State::Fight) AimAtEnemies(centreSum, count, s, dt);
  if (_actionState != State::Fight) WalkState(d, s, dt);

  // Dividing by the distance makes the speed constant: with a speed of 5, a frame of 0.02 s and 2
  // units to go, the fraction is 0.05 and the step 0.1 units. The clamp stops the rig on the
  // target instead of past it, and the test avoids dividing by zero.
  if (d != 0) _playerTransform->SetPosition(math::Lerp(from, _position, math::Clamp01(s * dt / d)));
  Footsteps(d);
  TurnRig(from, d, s, dt);
  PlayerShoot(ends);
  if (_animator) _animator->SetBool(RunKey, d > RunThreshold);

  // A fight stop is left out: the rig waits there until KillAdvance moves it on.
  if (d < ArriveDistance &&
      (_actionState == State::Jump || _actionState == State::Empty || _actionState == State::Stairs)) {
    if (_actionState == State::Jump) _camera->GetTransform().SetLocalPosition(Vec3(0));  // landed
    SetPoint(++_positionIndex);
  }
  KillAdvance(dt);
}

// The rig glides onto the last stop and the camera straightens for the finale.
void CameraSystem::ApproachFinale(float s, float dt) {
  Transform& camera = _camera->GetTransform();
  camera.SetRotation(math::Lerp(camera.Rotation(), math::Identity(), s * dt / 3));
  _playerTransform->SetPosition(math::Lerp(_playerTransform->Position(), _endGamePosition, math::Clamp01(s * dt)));
  camera.SetLocalPosition(math::Lerp(camera.LocalPosition(), Vec3(0), math::Clamp01(s * dt)));
}

void CameraSystem::ReadReticleOffset() {
  for (auto aim : _aimFilter) {
    RectTransform* reticle = aim.Get<AimComponent>().UiRect.Get();
    if (!reticle) continue;
    Vec2 size = reticle->ParentRect().size;
    Vec2 at = reticle->AnchoredPosition();
    // The offset is a share of the parent's size: 500 units to the right on a parent 1000 wide
    // gives 0.5. A parent without size gives 0 instead of a division by zero.
    _screenX = size.x != 0 ? at.x / size.x : 0;
    _screenY = size.y != 0 ? at.y / size.y : 0;
  }
}

// The camera looks at the middle of the fight, turned up to 10 degrees each way by the reticle.
void CameraSystem::AimAtEnemies(const Vec3& centreSum, int count, float s, float dt) {
  Transform& camera = _camera->GetTransform();
  const Vec3 target = count > 0 ? centreSum / static_cast<float>(count) : kFallbackAimPoint;
  const Vec3 look = math::EulerAngles(LookFrom(camera.Position(), target));
  // The reticle's shares are scaled to degrees and added to the direct look at the target, so a
  // centred reticle leaves that look unchanged. The camera then eases towards the result at a
  // third of the usual rate.
  const Quat desired =
      math::Euler(look.x - _screenY * AimOffsetDegrees, look.y + _screenX * AimOffsetDegrees, look.z);
  camera.SetRotation(math::Lerp(camera.Rotation(), desired, s * dt / 3));
}

void CameraSystem::WalkState(float d, float s, float dt) {
  Time::Get().timeScale = 1;  // a walk ends any slow motion
  _stillAlive = -1;
  Transform& camera = _camera->GetTransform();
  if (_actionState == State::Jump) {
    if (!_startDistance) _startDistance = d;
    if (_animator) _animator->SetBool(JumpKey, true);
    // The remaining distance drives the arc: at take-off d equals the start distance and sin(pi)
    // is 0, halfway sin(pi/2) gives the full JumpHeight, and at the landing it is 0 again. A jump
    // that starts on its target has no arc.
    const float height = *_startDistance > 0 ? std::sin(d / *_startDistance * math::Pi) * JumpHeight : 0;
    camera.SetLocalPosition(Vec3(0, height, 0));
    camera.SetRotation(math::Lerp(camera.Rotation(), LookFrom(camera.Position(), _position), s * dt));
  } else {
    _startDistance.reset();
    if (_animator) _animator->SetBool(JumpKey, false);
    camera.SetLocalRotation(math::Lerp(camera.LocalRotation(), math::Identity(), s * dt));
  }
}

void CameraSystem::Footsteps(float d) {
  const bool walking = _actionState != State::Jump && _actionState != State::Stairs;
  // _playSteps makes the sound start once per walk, not once per frame.
  if (d > StepsDistance && !_playSteps && walking && !_globalPause) {
    SoundManager::Instance().PlaySteps();
    _playSteps = true;
  } else if (d < StepsDistance && _playSteps) {
    SoundManager::Instance().StopSteps();
    _playSteps = false;
  }
}

void CameraSystem::TurnRig(const Vec3& from, float d, float s, float dt) {
  const float t = s * dt;
  const Quat current = _playerTransform->Rotation();
  if (_actionState == State::Empty || _useRotation) {
    // Far from the stop the rig faces where it is going; near it, where that direction loses its
    // meaning, it turns to the stop's own rotation. A fight that is not a bonus stop takes neither
    // branch and keeps its heading, leaving the turning to the camera.
    const Quat target = d < TurnInDistance ? _rotation : LookFrom(from, _position);
    _playerTransform->SetRotation(math::Lerp(current, target, t));
  } else if (_actionState == State::Stairs || _actionState == State::Jump) {
    if (_playSteps) {
      SoundManager::Instance().StopSteps();
      _playSteps = false;
    }
    // Stairs and jumps turn the rig only about the vertical axis: no pitch on a slope.
    const float yaw = math::EulerAngles(_rotation).y;
    const float roll = _actionState == State::Jump ? math::EulerAngles(LookFrom(from, _position)).z : 0;
    _playerTransform->SetRotation(math::Lerp(current, math::Euler(0, yaw, roll), t));
  }
}

void CameraSystem::PlayerShoot(const PlayEnds& ends) {
  bool touched = false;
  for (auto aim : _aimFilter) touched = aim.Get<TouchComponent>().Touched;
  // Run has already returned for a loss, a killed hostage or the finale. A win and the golden
  // offer let it go on walking, so they have to be tested here.
  if (!touched || ends.shop || ends.win || ends.bonus) return;
  for (auto gun : _gunFilter) {
    const GunComponent& g = gun.Get<GunComponent>();
    if (g.ReadyToShoot && !g.QueueShoot && _animator) _animator->SetTrigger(ShootKey);
  }
}

// The rig takes the kills one frame after they are reported and moves on one second after the
// last report; each further report restarts the second.
void CameraSystem::KillAdvance(float dt) {
  // The index grows as each report is taken, but the rig gets its new target only when the time
  // runs out. From index 4, a report of 1 and another of 2 half a second later give 5 and then 7,
  // and SetPoint(7) follows about a second after the second one. A MoveCount below 1 restarts the
  // wait without moving the index.
  if (_nextPosition) {
    _nextTime -= dt;
    if (_nextTime < 0 && _cameraMoveFilter.IsEmpty()) {
      _nextTime = 1;
      _nextPosition = false;
      SetPoint(_positionIndex);
    } else if (!_cameraMoveFilter.IsEmpty()) {
      const Entity move = _cameraMoveFilter.First();
      const int count = _cameraMoveFilter.Get<CameraMoveEvent>(move).MoveCount;
      if (count >= 1) _positionIndex += count;
      _nextTime = 1;
      _world->DelEntity(move);
    }
  }
  // Tested after the block above, so a new report is only noted in this frame and is taken and
  // deleted in the next.
  if (!_nextPosition && !_cameraMoveFilter.IsEmpty()) _nextPosition = true;
}

}  // namespace shardshot
