#pragma once
// The look of a scene's surroundings: the sky gradient behind everything, the ambient light
// that fills shadows (a sky colour from above, a ground colour from below) and distance fog.
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace shardshot {

/// The sky: colours straight up, at the horizon and straight down.
struct SkyGradient {
  Color top{0.33f, 0.62f, 0.98f, 1};
  Color horizon{0.80f, 0.91f, 1.00f, 1};
  Color bottom{0.62f, 0.72f, 0.80f, 1};
  float exponent = 0.6f;  // below 1 the top colour reaches further down
  float sunSize = 1.0f;   // 0 hides the sun disc drawn toward the light
  void Describe(Fields& f);
};

/// Linear fog by distance from the camera.
struct FogSettings {
  bool enabled = true;
  Color color{0.80f, 0.91f, 1.00f, 1};
  float start = 25;
  float end = 140;
  void Describe(Fields& f);
};

struct RenderSettings {
  SkyGradient sky;
  Color ambientSky{0.50f, 0.54f, 0.64f, 1};
  Color ambientGround{0.34f, 0.31f, 0.29f, 1};
  FogSettings fog;
  /// Where a default Light shines when the scene has none.
  Vec3 defaultLightDirection{0.35f, -0.8f, 0.45f};
  void Describe(Fields& f);
};

}  // namespace shardshot
