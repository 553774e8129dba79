/*
 * Adds a rotation step every frame, at a speed authored or drawn once at start.
 */
#include "game/props/RotateUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace shardshot {

void RotateUc::Describe(Fields& f) {
  f("rotateSpeed", rotateSpeed, Between(-100000, 100000));
  f("rotateDirection", rotateDirection, Between(-1000, 1000));
  f("randomSpeed", randomSpeed);
}

void RotateUc::Start() {
  if (randomSpeed)
    rotateSpeed = static_cast<float>(Object().GetEngine().GetRandom().Range(RandomSpeedMin, RandomSpeedMax));
}

void RotateUc::Update() {
  // The direction is not normalised, so its length scales the speed: (0, 2, 0) at speed 10 gives
  // 20 degrees a second.
  GetTransform().Rotate(rotateDirection * (rotateSpeed * Object().GetEngine().GetTime().deltaTime));
}

}  // namespace shardshot
