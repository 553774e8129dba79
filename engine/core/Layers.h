#pragma once
// Physics and render layers by number. The numbered ones carry behaviour: loose debris lands on
// the ground but never blocks the player or the aim ray; finale targets are found by layer.
#include <optional>
#include <string_view>

namespace shardshot {

namespace Layers {
inline constexpr int Default = 0;
inline constexpr int IgnoreRaycast = 2;  // rays pass through it (bullets)
inline constexpr int UI = 5;
inline constexpr int Ground = 9;
inline constexpr int Debris = 10;
inline constexpr int VisiblePart = 11;
inline constexpr int Enemy = 12;
inline constexpr int FinaleTarget = 16;
inline constexpr int Count = 32;

/// A bit mask of one layer.
constexpr unsigned Mask(int layer) { return 1u << layer; }
inline constexpr unsigned All = 0xffffffffu;

/// The layer with this name ("Ground", "Debris", "VisiblePart", "Enemy", ...), if any.
std::optional<int> FromName(std::string_view name);
}  // namespace Layers

}  // namespace shardshot
