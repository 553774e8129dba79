#pragma once
// An entity handle: a slot id plus the generation of that slot. Destroying an entity bumps its
// slot's generation, so a handle kept after the entity died no longer names anything alive.
#include <cstdint>
#include <limits>
#include <string>

namespace shardshot {

struct Entity {
  static constexpr std::uint32_t kNoId = std::numeric_limits<std::uint32_t>::max();

  std::uint32_t id = kNoId;
  std::uint32_t generation = 0;

  /// True for the default handle, which never names an entity.
  bool IsNull() const { return id == kNoId; }
  friend bool operator==(Entity, Entity) = default;
};

/// "id:generation", for messages.
inline std::string ToString(Entity e) {
  if (e.IsNull()) return "null";
  return std::to_string(e.id) + ":" + std::to_string(e.generation);
}

}  // namespace shardshot
