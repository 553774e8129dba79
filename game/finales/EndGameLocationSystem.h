#pragma once
// The end of the level's path. At level start it places the finish marker at the path's last
// point and, when a finale is switched on, builds it: for the kick the platforms with their
// bonus targets, the giant (its look chosen by level index) and the hidden kicking leg; for the
// sword the stage the sword's finale is played on. When the rig arrives it runs the finale: the
// kick's power bar for `barTime` real seconds while taps pump it, then the leg's kick, the giant
// kicked with the bar's value and followed by the end-game camera; the sword's stage is begun
// and its projectile followed. When the finale reports its end, the level completes and wins.
#include <memory>

#include "engine/core/LifeToken.h"
#include "engine/core/Ref.h"
#include "engine/ecs/Filter.h"
#include "engine/ecs/System.h"
#include "game/level/EcsComponents.h"

namespace shardshot {

class AnimController;
class EmitterUc;
class EndGameBar;
class SceneObject;
class Template;
class World;
struct CameraData;
struct EndGameData;
struct TemplateRef;

namespace EndGame {
class CameraController;
class FinaleStage;
}  // namespace EndGame
namespace KickEndGame {
class EndGameRagdoll;
class LegController;
}  // namespace KickEndGame

class EndGameLocationSystem : public System {
 public:
  static const int WalkKey;  // "Walk"
  static constexpr float GiantBarSpeed = 0.25f;  // the giant's animation speed while the bar runs
  static constexpr float BarDecay = 0.8f;        // share of its value the bar loses per second
  static constexpr float TapGain = 0.2f;         // what a tap adds to an empty bar
  static constexpr float CameraThreshold = 0.2f; // the camera follows only a kick above this

  void Inject(Injector& in) override;
  /// Places the finish marker and builds the finale that is switched on.
  void Init() override;
  /// Runs the finale once the rig has arrived.
  void Run() override;
  std::string Name() const override { return "EndGameLocationSystem"; }

  /// The giant's look for a 0-based level index.
  static const TemplateRef& GolemFor(const EndGameData& data, int levelIndex);

  bool Enabled() const { return _enabled; }
  bool BarActive() const { return _barActive; }
  SceneObject* Finish() const { return _finishObject.Get(); }
  SceneObject* Platforms() const { return _platformsObject.Get(); }
  SceneObject* Giant() const { return _giantObject.Get(); }
  SceneObject* Leg() const { return _legObject.Get(); }
  SceneObject* Stage() const { return _stageObject.Get(); }
  KickEndGame::EndGameRagdoll* Ragdoll() const { return _endGameRagdoll.Get(); }
  EndGameBar* Bar() const { return _endGameBar.Get(); }

 private:
  SceneObject* Spawn(const TemplateRef& ref, const char* field, const Vec3& position, const Quat& rotation);
  void InitKick(const Vec3& p);
  void InitSword(const Vec3& p);
  void StartSword();
  void BarTimeUp();
  void KickedStep();
  void CompleteStep();

  CameraData* _cameraData = nullptr;
  EndGameData* _endGameData = nullptr;
  Filter<EndGameEvent> _endGameFilter;
  Filter<WinEvent> _winFilter;
  World* _world = nullptr;
  SceneObject* _playerObject = nullptr;
  EmitterUc* _emitterUc = nullptr;

  bool _enabled = false;
  bool _sword = false;  // the finale played is the sword's
  bool _startEndGame = false;
  bool _barActive = false;
  bool _completed = false;  // the finale's end was counted and the win raised
  Ref<SceneObject> _finishObject;
  Ref<SceneObject> _platformsObject;
  Ref<SceneObject> _legObject;
  Ref<KickEndGame::LegController> _legController;
  Ref<SceneObject> _giantObject;
  Ref<KickEndGame::EndGameRagdoll> _endGameRagdoll;
  Ref<SceneObject> _stageObject;
  Ref<EndGame::FinaleStage> _stage;
  Ref<EndGame::CameraController> _cameraController;
  Ref<AnimController> _playerAnimator;
  Ref<EndGameBar> _endGameBar;
  Ref<SceneObject> _cameraTarget;

  // Expires with the system: delayed steps and finale events after the level is gone do nothing.
  LifeToken _life;
};

}  // namespace shardshot
