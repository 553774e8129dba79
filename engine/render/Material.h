#pragma once
// How a mesh looks: a colour (multiplied by the mesh's vertex colours), lit by the scene's sun and
// ambient or unlit, an emissive glow added after lighting, and how it blends. Materials are small
// values: copying one onto another renderer copies the look.
#include <array>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace shardshot {

enum class BlendMode { Opaque, Transparent, Additive };
template <>
struct EnumNames<BlendMode> {
  static constexpr std::array names{"Opaque", "Transparent", "Additive"};
};

struct Material {
  Color color{1, 1, 1, 1};
  Color emissive{0, 0, 0, 1};  // rgb added after lighting; alpha unused
  bool lit = true;
  bool vertexColors = true;
  BlendMode blend = BlendMode::Opaque;

  /// A lit material of one colour.
  static Material Lit(const Color& color);
  /// An unlit material of one colour (flat, fog still applies).
  static Material Unlit(const Color& color);
  bool operator==(const Material&) const = default;
  void Describe(Fields& f);
};

}  // namespace shardshot
