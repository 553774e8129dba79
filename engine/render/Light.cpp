#include "engine/render/Light.h"

#include "engine/core/Fields.h"

namespace shardshot {

void Light::Describe(Fields& f) {
  f("color", color);
  f("intensity", intensity);
}

Vec3 Light::Direction() const { return GetTransform().Forward(); }

}  // namespace shardshot
