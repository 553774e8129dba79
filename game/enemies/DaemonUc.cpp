#include "game/enemies/DaemonUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/enemies/BallUc.h"
#include "game/enemies/EnemyUc.h"
#include "game/services/PlayStats.h"

namespace shardshot {

void DaemonUc::Describe(Fields& f) {
  f("ballTemplate", ballTemplate);
  f("ballSpawnPoint", ballSpawnPoint);
  f("reloadTime", reloadTime, Above(0, 3600));
  f("lookAtPlayer", lookAtPlayer);
}

void DaemonUc::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  const std::string at = path.empty() ? "" : path + ".";
  if (ballTemplate.Empty()) errors.Add(file, at + "ballTemplate", "no fire-ball template named");
}

void DaemonUc::Start() {
  _reloadTime = reloadTime * 0.5f;  // the first ball comes after half a reload
  _enemyUc = MakeRef(GetComponent<EnemyUc>());
  if (SceneObject* player = Object().GetEngine().FindWithTag("Player")) _target = player->GetTransformRef();
  StartRoutine(ShootRoutine, Shoot());
  // The death event always has a listener, so a daemon alone in a test level can still die.
  if (EnemyUc* enemy = _enemyUc.Get()) enemy->ReceiveDamage.AddListener(Life(), [](Transform*) {});
}

void DaemonUc::Update() {
  if (!lookAtPlayer) return;
  if (Transform* target = _target.Get()) {
    // Turn about the vertical only, so the daemon keeps its feet on the ground.
    Vec3 to = target->Position() - GetTransform().Position();
    to.y = 0;
    if (glm::length(to) > 1e-4f) GetTransform().SetRotation(math::LookRotation(glm::normalize(to)));
    const Vec3 now = target->Position();
    _targetStay = !_havePrevPosition || now == _prevPosition;
    _prevPosition = now;
    _havePrevPosition = true;
    if (!_targetStay) {
      // A player on the move dodges the ball in flight; the next comes half a reload later.
      DropBall();
      _reloadTime = reloadTime * 0.5f;
    }
  }
  EnemyUc* enemy = _enemyUc.Get();
  if (!enemy || enemy->GetDead()) {
    StopRoutine(ShootRoutine);
    DropBall();
    Object().RemoveComponent(*this);
  }
}

void DaemonUc::DropBall() {
  if (SceneObject* ball = _ball.Get()) Object().GetEngine().Destroy(*ball);
  _ball = {};
}

Routine DaemonUc::Shoot() {
  while (_target) {
    const EnemyUc* enemy = _enemyUc.Get();
    if (enemy && enemy->GetFreeze()) {
      co_await Wait::NextFrame();
      continue;
    }
    _reloadTime -= Time::Get().deltaTime;
    if (_reloadTime > 0) {
      co_await Wait::NextFrame();
      continue;
    }
    Throw();
    _reloadTime = reloadTime;
  }
}

void DaemonUc::Throw() {
  auto fault = [this](const std::string& what) {
    if (!_reportedFault) Log::Error("DaemonUc on '{}': {}; it throws nothing", Object().Name(), what);
    _reportedFault = true;
  };
  Transform* spawn = ballSpawnPoint.Get();
  if (!spawn) return fault("it has no ballSpawnPoint");
  auto ballTemplateLoaded = Resources::Current().Load(ballTemplate);
  if (!ballTemplateLoaded) return fault("the fire-ball template '" + ballTemplate.name + "' did not load");
  SceneObject& ball = ballTemplateLoaded->Instantiate(Object().GetEngine(), spawn->Position(), math::Identity());
  BallUc* flight = ball.GetComponentInChildren<BallUc>(true);
  EnemyUc* ballEnemy = flight ? flight->GetComponentInParent<EnemyUc>() : nullptr;
  if (!flight || !ballEnemy) {
    Object().GetEngine().Destroy(ball);
    return fault("the fire ball '" + ballTemplate.name + "' lacks " + (flight ? "an EnemyUc" : "a BallUc"));
  }
  _ball = ball.GetRef();
  flight->target = _target;
  ++PlayStats::Current().fireBallsThrown;

  // The ball shares the daemon's lose and continue: reaching the player loses the level, and
  // when play resumes its own continue rule removes a ball that got there.
  EnemyUc* daemon = _enemyUc.Get();
  if (daemon) {
    ballEnemy->onLose.AddListener(daemon->Life(), [daemon] { daemon->onLose.Invoke(); });
    Ref<EnemyUc> ballRef = MakeRef(ballEnemy);
    daemon->onContinue.AddListener(ballEnemy->Life(), [ballRef] {
      if (EnemyUc* b = ballRef.Get()) b->onContinue.Invoke();
    });
    ballEnemy->player = daemon->player;
  }
  if (!ballEnemy->player && _target) ballEnemy->player = _target->Object().GetRef();
  // A ball that dies away from the player was shot down; that is no kill.
  Ref<Transform> target = _target;
  ballEnemy->ReceiveDamage.AddListener(Life(), [target](Transform* at) {
    if (at && target && glm::distance(at->Position(), target->Position()) >= EnemyUc::ReachDistance)
      ++PlayStats::Current().fireBallsShot;
  });
  ballEnemy->Unfreeze();
}

}  // namespace shardshot
