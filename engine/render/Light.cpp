/*
 * Passes the light's colour and strength to Fields with their ranges, and derives its direction
 * from the transform.
 */
#include "engine/render/Light.h"

#include "engine/core/Fields.h"

namespace shardshot {

void Light::Describe(Fields& f) {
  f("color", color, Between(0, 1));
  f("intensity", intensity, Between(0, 100));
}

Vec3 Light::Direction() const { return GetTransform().Forward(); }

}  // namespace shardshot
