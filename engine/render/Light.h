#pragma once
// The scene's sun: a directional light shining along its transform's forward. The first active
// one lights the scene; without any, a default one shines along
// RenderSettings::defaultLightDirection.
#include "engine/core/Component.h"

namespace shardshot {

class Light : public Component {
  SHARDSHOT_COMPONENT(Light)
 public:
  Color color{1.0f, 0.96f, 0.88f, 1};
  float intensity = 0.7f;

  void Describe(Fields& f) override;
  /// The direction the light travels, in world space.
  Vec3 Direction() const;
};

}  // namespace shardshot
