/*
 * Filters contacts by the layer of the other object, skipping contacts that carry none, and
 * latches a landing.
 */
#include "game/props/GroundUc.h"

#include "engine/core/Fields.h"
#include "engine/core/Layers.h"

namespace shardshot {

void GroundUc::Describe(Fields& f) { f("onGround", onGround); }

void GroundUc::OnCollisionEnter(const Collision& c) {
  if (c.other && c.other->Layer() == Layers::Ground) onGround = true;
}

}  // namespace shardshot
