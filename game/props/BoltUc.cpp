/*
 * Scales each frame's step by deltaTime, so the speed does not depend on the frame rate: at speed
 * 5 a frame of 0.02 seconds moves 0.1 units.
 */
#include "game/props/BoltUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"

namespace shardshot {

void BoltUc::Describe(Fields& f) { f("speed", speed, Between(-1000, 1000)); }

void BoltUc::Update() {
  Transform& t = GetTransform();
  t.Translate(t.Forward() * (speed * Object().GetEngine().GetTime().deltaTime));
}

}  // namespace shardshot
