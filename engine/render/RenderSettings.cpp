/*
 * Names the sky, fog and ambient fields for Fields, with the range each must keep; the sky and fog
 * are nested objects with their own Describe.
 */
#include "engine/render/RenderSettings.h"

namespace shardshot {

void SkyGradient::Describe(Fields& f) {
  f("top", top, Between(0, 1));
  f("horizon", horizon, Between(0, 1));
  f("bottom", bottom, Between(0, 1));
  f("exponent", exponent, Above(0, 100));
  f("sunSize", sunSize, Between(0, 100));
}

void FogSettings::Describe(Fields& f) {
  f("enabled", enabled);
  f("color", color, Between(0, 1));
  f("start", start, Between(0, 100000));
  f("end", end, Between(0, 100000));
}

void RenderSettings::Describe(Fields& f) {
  f("sky", sky);
  f("ambientSky", ambientSky, Between(0, 1));
  f("ambientGround", ambientGround, Between(0, 1));
  f("fog", fog);
  // The range bounds each component, not the length: the default direction is about 0.98 long.
  f("defaultLightDirection", defaultLightDirection, Between(-1, 1));
}

}  // namespace shardshot
