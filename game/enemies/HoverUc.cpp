/*
 * Steers an enemy's height by writing its position directly, while its body keeps only the
 * sideways speed of a knock. Start fixes the ground height once, and each Update turns the
 * player's distance into a target height through HeightAt and moves towards it by a limited step.
 * Death ends this: gravity returns and the component destroys itself.
 */
#include "game/enemies/HoverUc.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnemyUc.h"

namespace shardshot {

void HoverUc::Describe(Fields& f) {
  f("height", height, Between(0, 100));
  f("lowHeight", lowHeight, Between(0, 100));
  f("swoopDistance", swoopDistance, Above(0, 1000));
  f("climbSpeed", climbSpeed, Above(0, 100));
  f("drag", drag, Between(0, 1000));
}

void HoverUc::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  const std::string at = path.empty() ? "" : path + ".";
  if (lowHeight > height) errors.Add(file, at + "lowHeight", "is above height: it would climb as it closes in");
  if (height - lowHeight >= EnemyUc::FallDeathDepth)
    errors.Add(file, at + "lowHeight", "lies so far below height that the swoop would count as a fatal fall");
}

void HoverUc::Start() {
  _enemy = MakeRef(GetComponent<EnemyUc>());
  const Vec3 at = GetTransform().Position();
  // Spawned in the air above its place: the ground is the first ground below.
  auto ground = Physics::Raycast(at + math::Up * 0.1f, -math::Up, 50, Layers::Mask(Layers::Ground));
  // With no ground found within the ray's 50 units, the spawn point is taken to be at full height
  // already.
  _groundY = ground ? ground->point.y : at.y - height;
  if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetUseGravity(false);
}

float HoverUc::HeightAt(float distance) const {
  const float near = EnemyUc::ReachDistance;
  // A swoopDistance within reach leaves no span to blend over, so full height is kept and the
  // division by zero or less is avoided. Halfway along the span t is 0.5, which with heights 2.2
  // and 0.9 gives 1.55.
  const float t = swoopDistance > near ? std::clamp((distance - near) / (swoopDistance - near), 0.0f, 1.0f) : 1.0f;
  return lowHeight + (height - lowHeight) * t;
}

float HoverUc::Height() const { return GetTransform().Position().y - _groundY; }

void HoverUc::Update() {
  EnemyUc* enemy = _enemy.Get();
  if (!enemy) return;
  Rigidbody* body = GetComponent<Rigidbody>();
  if (enemy->GetDead()) {
    // A dead flyer falls.
    if (body) body->SetUseGravity(true);
    Object().GetEngine().Destroy(*this);
    return;
  }
  if (enemy->GetFreeze()) return;
  Vec3 at = GetTransform().Position();
  // Without a player this default yields full height.
  float distance = swoopDistance;
  if (SceneObject* player = enemy->player.Get()) {
    Vec3 to = player->GetTransform().Position() - at;
    // Only the level distance counts, so the flyer's own climb or descent does not alter its
    // target.
    to.y = 0;
    distance = glm::length(to);
  }
  const float want = _groundY + HeightAt(distance);
  const float step = climbSpeed * Time::Get().deltaTime;
  at.y = std::clamp(want, at.y - step, at.y + step);
  GetTransform().SetPosition(at);
  if (body) {
    // Exponential decay gives the same slowdown at any frame rate: a drag of 4 leaves about 2% of
    // the speed after one second.
    Vec3 v = body->Velocity() * std::exp(-drag * Time::Get().deltaTime);
    // Height is set through the position above, so vertical speed must not add to it.
    v.y = 0;
    body->SetVelocity(v);
  }
}

}  // namespace shardshot
