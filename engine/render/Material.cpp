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
  f("color", color);
  f("emissive", emissive);
  f("lit", lit);
  f("vertexColors", vertexColors);
  f("blend", blend);
}

}  // namespace shardshot
