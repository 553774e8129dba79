#pragma once
// The rig on the level's path. At level start it stands the rig on the first stop and places the
// 3D start button five units ahead of it, wired to the HUD's gun requests. Every frame it walks
// the rig toward its current stop at `cameraSpeed` units per second, turning it, lifting the
// camera on jumps and playing the footsteps; at fight stops it holds and aims the camera at the
// living enemies, and one second after the last kill report it moves on by the kills. Bonus
// stops offer the golden enemy; past the last stop the level completes half a second later.
#include <memory>
#include <optional>

#include "engine/core/LifeToken.h"
#include "engine/core/Math.h"
#include "engine/ecs/Filter.h"
#include "engine/ecs/System.h"
#include "game/level/CameraData.h"
#include "game/level/EcsComponents.h"
#include "game/level/PlayEndFilters.h"

namespace shardshot {

class AnimController;
class Camera;
class EmitterUc;
class SceneObject;
class Transform;
struct AchievementData;
struct ShootData;

class CameraSystem : public System {
 public:
  static const int RunKey;    // "Run"
  static const int JumpKey;   // "Jump"
  static const int ShootKey;  // "Shoot"
  static constexpr float JumpHeight = 5;         // the camera's rise at mid-jump
  static constexpr float RunThreshold = 0.1f;    // "Run" holds while more than this is left
  static constexpr float ArriveDistance = 0.25f; // a walk stop counts as reached below this
  static constexpr float TurnInDistance = 0.5f;  // closer than this the rig turns to the stop's facing
  static constexpr float StepsDistance = 0.01f;  // footsteps play while more than this is left
  static constexpr float AimOffsetDegrees = 20;  // camera turn per canvas width of reticle offset
  static constexpr float CompleteDelay = 0.5f;   // seconds of real time from path end to completion

  void Inject(Injector& in) override;
  /// Throws std::out_of_range when the path has no stop.
  void Init() override;
  void Run() override;
  std::string Name() const override { return "CameraSystem"; }

  /// Makes stop `index` the rig's target; past the last stop the level ends.
  void SetPoint(int index);
  /// The path point index of the first fight stop at or after `startIndex`, or -1.
  int NextFightPoint(int startIndex) const;
  /// Shows the golden-enemy offer and turns the player's answer into a spawn or skip event.
  void WaitPlayerAnswer();

  /// The index of the stop the rig heads for (past the last one once the path has ended).
  int PositionIndex() const { return _positionIndex; }
  /// What the rig does at the stop it heads for; a bonus stop reads as a fight.
  CameraData::ActionState CurrentActionState() const { return _actionState; }
  /// The place of the stop the rig heads for.
  const Vec3& TargetPosition() const { return _position; }
  /// Where the rig glides to for the finale.
  const Vec3& EndGamePosition() const { return _endGamePosition; }

 private:
  void PlaceStartButton();
  void EndOfPath();
  void ShowAchievementOffer(int index);
  void ApproachFinale(float s, float dt);
  void ReadReticleOffset();
  void AimAtEnemies(const Vec3& centreSum, int count, float s, float dt);
  void WalkState(float d, float s, float dt);
  void Footsteps(float d);
  void TurnRig(const Vec3& from, float d, float s, float dt);
  void PlayerShoot(const PlayEnds& ends);
  void KillAdvance(float dt);

  AchievementData* _achievementData = nullptr;
  Camera* _camera = nullptr;
  CameraData* _cameraData = nullptr;
  ShootData* _shootData = nullptr;
  EmitterUc* _emitterUc = nullptr;
  SceneObject* _playerObject = nullptr;
  World* _world = nullptr;
  Filter<EnemyComponent, ObjectComponent> _enemyFilter;
  Filter<TouchComponent, AimComponent> _aimFilter;
  Filter<GunComponent, ObjectComponent> _gunFilter;
  Filter<KillEnemyEvent> _killEnemyFilter;
  Filter<CameraMoveEvent> _cameraMoveFilter;
  PlayEndFilters _playEnds;
  Filter<EndGameFlyEvent> _endGameFlyFilter;

  Transform* _playerTransform = nullptr;
  AnimController* _animator = nullptr;
  int _positionIndex = 0;
  CameraData::ActionState _actionState = CameraData::ActionState::Empty;
  Vec3 _position{0};                 // the target stop's place
  Quat _rotation = math::Identity();  // the target stop's facing
  bool _useRotation = false;         // a bonus stop: the rig turns like on a walk stop
  std::optional<float> _startDistance;  // distance to the jump stop when the jump began
  Vec3 _endGamePosition{0};
  int _stillAlive = -1;  // enemies of the current fight still standing; -1 before counting
  bool _playSteps = false;
  bool _globalPause = false;
  float _screenX = 0;  // reticle offset as a fraction of the canvas, within +-0.5
  float _screenY = 0;
  bool _pause = false;          // an achievement or bomb reward panel is open
  bool _nextPosition = false;   // kills were reported; the move on is pending
  float _nextTime = 1.0f;       // seconds left before the pending move
  bool _completionScheduled = false;

  // Expires with the system, so a completion that runs after the level's systems are gone
  // leaves the world alone.
  LifeToken _life;
};

}  // namespace shardshot
