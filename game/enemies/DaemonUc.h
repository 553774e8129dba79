#pragma once
// An enemy that throws fire balls at the player from a distance. Each ball is an enemy of its
// own that shares the daemon's lose and continue events, so a ball that reaches the player loses
// the level the way an enemy that walks up does; balls are never counted as kills. The daemon
// turns to face the player, and a player on the move makes the ball in flight vanish and puts
// the next throw half a reload away.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Routine.h"

namespace shardshot {

class EnemyUc;

class DaemonUc : public Component {
  SHARDSHOT_COMPONENT(DaemonUc)
 public:
  /// The name of the throwing routine.
  static constexpr const char* ShootRoutine = "Shoot";

  TemplateRef ballTemplate;       // the fire ball: an EnemyUc with a BallUc below it
  Ref<Transform> ballSpawnPoint;  // where balls appear
  float reloadTime = 4;           // seconds between throws
  bool lookAtPlayer = true;       // face the player and watch it move

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  void Start() override;
  void Update() override;

  /// Seconds left before the next throw.
  float ReloadLeft() const { return _reloadTime; }
  /// The ball in flight, if any.
  SceneObject* Ball() const { return _ball.Get(); }
 private:
  Routine Shoot();
  void Throw();
  void DropBall();

  Ref<Transform> _target;
  Ref<EnemyUc> _enemyUc;
  Vec3 _prevPosition{0};
  bool _havePrevPosition = false;
  bool _targetStay = true;
  Ref<SceneObject> _ball;
  float _reloadTime = 0;
  bool _reportedFault = false;
};

}  // namespace shardshot
