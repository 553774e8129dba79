/*
 * Moves an object by hand in fixed steps from a velocity that Start may partly randomise, and
 * stops once its height is below groundPosition.
 */
#include "game/enemies/PhysicUc.h"

#include "engine/core/Engine.h"

namespace shardshot {

namespace {
constexpr float RandomSpread = 2;
}

void PhysicUc::Describe(Fields& f) {
  f("simulate", simulate);
  f("gravity", gravity, Between(-10000, 10000));
  f("force", force, Between(-10000, 10000));
  f("randomX", randomX);
  f("randomY", randomY);
  f("randomZ", randomZ);
  f("extinction", extinction, Between(0, 10000));
  f("groundPosition", groundPosition, Between(-10000, 10000));
}

void PhysicUc::Start() {
  _transform = &GetTransform();
  if (randomX) force.x = Random::Get().Range(-RandomSpread, RandomSpread);
  if (randomZ) force.z = Random::Get().Range(-RandomSpread, RandomSpread);
}

void PhysicUc::FixedUpdate() {
  if (!simulate || !_transform || _transform->Position().y < groundPosition) return;
  const float step = Time::Get().deltaTime;
  // With force.y 3, extinction 5 and gravity 2, the net vertical speed starts at 1, turns downward
  // after 0.2 s and settles near -2 after 0.6 s.
  if (force.y > 0) force.y -= static_cast<float>(extinction) * step;
  _transform->Translate(Vec3(force.x, force.y - static_cast<float>(gravity), force.z) * step);
}

}  // namespace shardshot
