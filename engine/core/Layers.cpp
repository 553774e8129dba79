/*
 * Looks a layer's number up by name in a fixed table, scanned in order; the match is exact and
 * case-sensitive, and an unknown name gives nullopt.
 */
#include "engine/core/Layers.h"

#include <array>
#include <utility>

namespace shardshot::Layers {

std::optional<int> FromName(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, int>, 8> kNames{{
      {"Default", Default}, {"IgnoreRaycast", IgnoreRaycast}, {"UI", UI}, {"Ground", Ground}, {"Debris", Debris},
      {"VisiblePart", VisiblePart}, {"Enemy", Enemy}, {"FinaleTarget", FinaleTarget}}};
  for (auto& [n, layer] : kNames)
    if (n == name) return layer;
  return std::nullopt;
}

}  // namespace shardshot::Layers
