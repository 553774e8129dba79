/*
 * Builds lit and unlit materials by changing only what differs from the defaults. Both keep
 * BlendMode::Opaque, whatever the alpha of the colour passed in.
 */
#include "engine/render/Material.h"

namespace shardshot {

Material Material::Lit(const Color& color) {
  Material m;
  m.color = color;
  return m;
}

Material Material::Unlit(const Color& color) {
  Material m;
  m.color = color;
  m.lit = false;
  return m;
}

void Material::Describe(Fields& f) {
  f("color", color, Between(0, 1));
  f("emissive", emissive, Between(0, 100));
  f("lit", lit);
  f("vertexColors", vertexColors);
  f("blend", blend);
}

}  // namespace shardshot
