/*
 * Turns the ball every frame, even while frozen or without a target; only the step toward the
 * target waits on those checks.
 */
#include "game/enemies/BallUc.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/enemies/EnemyUc.h"

namespace shardshot {

void BallUc::Describe(Fields& f) {
  f("target", target);
  f("ballSpeed", ballSpeed, Between(0, 1000));
  f("rotationSpeed", rotationSpeed, Between(-3600, 3600));
}

void BallUc::Start() { _enemyUc = MakeRef(GetComponentInParent<EnemyUc>()); }

void BallUc::Update() {
  GetTransform().Rotate(Vec3(static_cast<float>(rotationSpeed), 0, 0));
  Transform* to = target.Get();
  const EnemyUc* enemy = _enemyUc.Get();
  if (!to || (enemy && enemy->GetFreeze())) return;
  // The ball moves its parent: the enemy root that the reach rule measures from.
  Transform* carried = GetTransform().Parent() ? GetTransform().Parent() : &GetTransform();
  const Vec3 from = carried->Position();
  const float d = glm::distance(from, to->Position());
  if (d <= 0) return;
  // At ballSpeed 5 a 0.02 s frame covers 0.1 units, so at distance 2 the share is 0.05; the cap at
  // 1 keeps a long frame from overshooting.
  const float share = std::clamp(Time::Get().deltaTime * ballSpeed / d, 0.0f, 1.0f);
  carried->SetPosition(from + (to->Position() - from) * share);
}

}  // namespace shardshot
