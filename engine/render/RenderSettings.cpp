#include "engine/render/RenderSettings.h"

namespace shardshot {

void SkyGradient::Describe(Fields& f) {
  f("top", top);
  f("horizon", horizon);
  f("bottom", bottom);
  f("exponent", exponent);
  f("sunSize", sunSize);
}

void FogSettings::Describe(Fields& f) {
  f("enabled", enabled);
  f("color", color);
  f("start", start);
  f("end", end);
}

void RenderSettings::Describe(Fields& f) {
  f("sky", sky);
  f("ambientSky", ambientSky);
  f("ambientGround", ambientGround);
  f("fog", fog);
  f("defaultLightDirection", defaultLightDirection);
}

}  // namespace shardshot
