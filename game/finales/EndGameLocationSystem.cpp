/*
 * Sets up the level's ending at the last camera point, then plays it once an EndGameEvent entity
 * exists. The kick runs through a chain of callbacks: Run drives the bar, a delay calls BarTimeUp,
 * the leg's kickedEvent calls KickedStep, and the giant's completeEvent calls CompleteStep. The
 * sword goes from StartSword to the stage's completeEvent and the same CompleteStep. Init must
 * come before Run, since it chooses the finale and hooks up the completion listeners. These
 * callbacks capture the system itself, so each is tied to its life token.
 */
#include "game/finales/EndGameLocationSystem.h"

#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/device/Input.h"
#include "engine/ecs/Injector.h"
#include "engine/ecs/World.h"
#include "game/base/GEventPool.h"
#include "game/base/GInvoke.h"
#include "game/economy/BonusManager.h"
#include "game/finales/CameraController.h"
#include "game/finales/EndGameBar.h"
#include "game/finales/EndGameRagdoll.h"
#include "game/finales/FinaleStage.h"
#include "game/finales/LegController.h"
#include "game/level/CameraData.h"
#include "game/level/EndGameData.h"
#include "game/level/GameEvents.h"
#include "game/level/LevelManager.h"
#include "game/screens/EmitterUc.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/PlayStats.h"

namespace shardshot {

const int EndGameLocationSystem::WalkKey = AnimController::StringToHash("Walk");

namespace {
// The finish marker and the kick's platforms stand this far below and beyond the last point.
const Vec3 kFinishOffset{0, -2, 0.5f};
}  // namespace

void EndGameLocationSystem::Inject(Injector& in) {
  in(_cameraData);
  in(_endGameData);
  in(_endGameFilter);
  in(_winFilter);
  in(_world);
  in(_playerObject);
  in(_emitterUc);
}

// The upper bounds are inclusive: index 9 is still blue, 10 to 24 purple, 25 to 39 desert, and 40
// onwards samurai. The result refers into `data` and lives no longer than it.
const TemplateRef& EndGameLocationSystem::GolemFor(const EndGameData& data, int levelIndex) {
  if (levelIndex <= 9) return data.blueGolem;
  if (levelIndex <= 24) return data.purpleGolem;
  if (levelIndex <= 39) return data.desertGolem;
  return data.samuraiGolem;
}

// Returns null, after logging, when the reference is empty or the template does not load, so
// callers test the result and go on without that object. `field` serves only the log text.
SceneObject* EndGameLocationSystem::Spawn(const TemplateRef& ref, const char* field, const Vec3& position,
                                          const Quat& rotation) {
  if (ref.Empty()) {
    Log::Error("EndGameLocationSystem: the end-game data names no {}", field);
    return nullptr;
  }
  auto made = Resources::Current().Load(ref);
  if (!made) {
    Log::Error("EndGameLocationSystem: the {} '{}' did not load", field, ref.name);
    return nullptr;
  }
  return &made->Instantiate(_playerObject->GetEngine(), position, rotation);
}

void EndGameLocationSystem::Init() {
  Engine& engine = _playerObject->GetEngine();
  if (_emitterUc && _emitterUc->progressBar) _endGameBar = MakeRef(_emitterUc->progressBar->GetComponent<EndGameBar>());
  _playerAnimator = MakeRef(_playerObject->GetComponent<AnimController>());
  if (SceneObject* camera = engine.FindWithTag("PlayerCamera"))
    _cameraController = MakeRef(camera->GetComponent<EndGame::CameraController>());

  const LevelManager& level = LevelManager::Instance();
  const AnalyticsManager& analytics = AnalyticsManager::Instance();
  _enabled = !level.IsRewardedLevel() && analytics.GetEndGameState() != EndGameState::No;
  _sword = analytics.GetEndGameFinale() == EndGameFinale::Sword;

  // The path must hold at least one camera point; everything placed here is offset from the last
  // one.
  const Vec3 p = _cameraData->cameraPoints.at(_cameraData->cameraPoints.size() - 1).position;
  // Placed before the check on _enabled, so a level without a finale still gets its marker.
  if (SceneObject* finish = Spawn(_endGameData->finishTemplate, "finishTemplate", p + kFinishOffset,
                                  math::Euler(-90, 0, 0)))
    _finishObject = finish->GetRef();
  if (!_enabled) return;
  if (_sword) InitSword(p);
  else InitKick(p);
}

void EndGameLocationSystem::InitKick(const Vec3& p) {
  if (!_endGameBar) Log::Error("EndGameLocationSystem: the HUD's progressBar carries no EndGameBar");
  if (!_cameraController) Log::Error("EndGameLocationSystem: the PlayerCamera has no CameraController");
  if (SceneObject* platforms = Spawn(_endGameData->endGamePlatforms, "endGamePlatforms", p + kFinishOffset,
                                     math::Identity()))
    _platformsObject = platforms->GetRef();

  const int index = LevelManager::Instance().GetLevelIndex();
  std::weak_ptr<const void> life = _life.Watch();
  if (SceneObject* giant = Spawn(GolemFor(*_endGameData, index), "golem", p + _endGameData->golemShiftPosition,
                                 math::Euler(0, 180, 0))) {
    _giantObject = giant->GetRef();
    _endGameRagdoll = MakeRef(giant->GetComponent<KickEndGame::EndGameRagdoll>());
    if (!_endGameRagdoll) {
      Log::Error("EndGameLocationSystem: the golem '{}' has no EndGameRagdoll", giant->Name());
    } else {
      // Without an authored main bone the camera falls back to the giant's root, so KickedStep
      // still has something to follow.
      if (_endGameRagdoll->mainBone) _cameraTarget = _endGameRagdoll->mainBone;
      else _cameraTarget = _giantObject;
      _endGameRagdoll->completeEvent.AddListener(life, [this] { CompleteStep(); });
    }
  }

  if (SceneObject* leg = Spawn(_endGameData->legTemplate, "legTemplate", p + _endGameData->legShiftPosition,
                               math::Identity())) {
    _legObject = leg->GetRef();
    leg->SetActive(false);
    _legController = MakeRef(leg->GetComponent<KickEndGame::LegController>());
    if (!_legController) Log::Error("EndGameLocationSystem: the leg '{}' has no LegController", leg->Name());
  }
}

void EndGameLocationSystem::InitSword(const Vec3& p) {
  SceneObject* stage = Spawn(_endGameData->swordFinaleTemplate, "swordFinaleTemplate",
                             p + _endGameData->swordFinaleShiftPosition, math::Identity());
  if (!stage) return;
  _stageObject = stage->GetRef();
  _stage = MakeRef(stage->GetComponent<EndGame::FinaleStage>());
  if (!_stage) {
    Log::Error("EndGameLocationSystem: the sword's stage '{}' has no FinaleStage at its root", stage->Name());
    return;
  }
  _stage->completeEvent.AddListener(_life.Watch(), [this] { CompleteStep(); });
}

void EndGameLocationSystem::Run() {
  // Switched off, the level ends at its path's end without a finale, whatever marker appears.
  if (!_enabled || _endGameFilter.IsEmpty()) return;
  // One-time start: the event entity may still be there on later runs, and _startEndGame keeps the
  // trigger, the UI switch and the delay from repeating.
  if (!_startEndGame) {
    GEventPool::SendMessage(AchievementEvents::StopAchievementEvent{});
    if (_playerAnimator) _playerAnimator->SetTrigger(WalkKey);
    _startEndGame = true;
    if (_sword) {
      StartSword();
      return;
    }
    _barActive = true;
    if (_endGameRagdoll) _endGameRagdoll->SetAnimatorSpeed(GiantBarSpeed);
    if (_emitterUc) _emitterUc->EndGameUi(true);
    std::weak_ptr<const void> life = _life.Watch();
    // The delay is given to the emitter, not to this system, so the weak pointer is checked before
    // `this` is touched.
    GInvoke::Delay(*_emitterUc, [this, life] {
      if (!life.expired()) BarTimeUp();
    }, _endGameData->barTime);
  }
  if (!_barActive || !_endGameBar) return;
  const float dt = Time::Get().deltaTime;
  float v = _endGameBar->BarValue();
  // The loss is proportional to the fill, so a fuller bar drains faster: at 0.5, a frame of 0.02 s
  // takes 0.5 * 0.8 * 0.02 = 0.008.
  _endGameBar->SetBarValue(v + dt * (v * -BarDecay));
  if (Input::Of(_playerObject->GetEngine()).Pointer().pressed) {
    v = _endGameBar->BarValue();
    // A tap gives less the fuller the bar is: 0 goes to 0.2, 0.5 goes to 0.5 - 0.05 + 0.2 = 0.65,
    // and 0.95 would reach 1.055 but is clamped to 1.
    _endGameBar->SetBarValue(v + (v / -10 + TapGain));
    ++PlayStats::Current().powerBarTaps;
  }
}

void EndGameLocationSystem::StartSword() {
  if (!_stage) return;
  _stage->Begin();
  if (_cameraController)
    _cameraController->Follow(_stage->cameraTarget.Get(), _stage->cameraShift, _stage->cameraRotation);
  else Log::Error("EndGameLocationSystem: the PlayerCamera has no CameraController");
  _world->NewEntityWith(EndGameFlyEvent{});
}

void EndGameLocationSystem::BarTimeUp() {
  // Freezes the fill: Run no longer drains it or takes taps, so KickedStep reads the value the bar
  // had when time ran out.
  _barActive = false;
  if (_legObject) _legObject->SetActive(true);
  if (_endGameRagdoll) _endGameRagdoll->SetAnimatorSpeed(1);
  if (_legController) {
    _legController->Kick();
    _legController->kickedEvent.AddListener(_life.Watch(), [this] { KickedStep(); });
  }
  if (_emitterUc) _emitterUc->EndGameUi(false);
}

void EndGameLocationSystem::KickedStep() {
  // A missing bar counts as an empty one; the giant is still kicked, with the base strength alone.
  const float value = _endGameBar ? _endGameBar->BarValue() : 0;
  if (_cameraController) {
    _cameraController->target = _cameraTarget ? _cameraTarget->GetTransformRef() : Ref<Transform>{};
    // Strictly above: a value of exactly 0.2 does not enable the camera, though its target is set
    // either way.
    if (value > CameraThreshold) _cameraController->SetEnabled(true);
    if (_endGameRagdoll) {
      Ref<EndGame::CameraController> camera = _cameraController;
      // Added before the Kick below, so the landing cannot come ahead of its listener. It is tied
      // to the camera's life because the lambda uses the camera and not this system.
      _endGameRagdoll->broadView.AddListener(camera->Life(), [camera] {
        if (camera) camera->BroadView();
      });
    }
  }
  _world->NewEntityWith(EndGameFlyEvent{});
  if (_endGameRagdoll) _endGameRagdoll->Kick(value);
}

void EndGameLocationSystem::CompleteStep() {
  // Guards only the counting: a repeated call still asks for the complete screen, while the win
  // filter prevents a second WinEvent as long as one exists.
  if (!_completed) {
    // Counted before the complete screen, which consumes the stored multiplier.
    _completed = true;
    PlayStats& stats = PlayStats::Current();
    ++(_sword ? stats.swordFinales : stats.kickFinales);
    stats.finaleMultipliers.push_back(BonusManager::StoredBonusMultiply());
  }
  if (_emitterUc) _emitterUc->ActivateCompleteScreen();
  if (_winFilter.IsEmpty()) _world->NewEntityWith(WinEvent{});
}

}  // namespace shardshot
