/*
 * Keeps the owner list and the id-to-place table in step with the component data, which moves
 * through the virtual hooks. Table entries are not cleared on removal; a lookup trusts one only if
 * the owner at that place matches. Removal fills the gap from the end, or leaves a hole while the
 * pool is pinned.
 */
#include "engine/ecs/ComponentPool.h"

#include "engine/ecs/EcsError.h"

#include "engine/core/Assert.h"

#include <atomic>

namespace shardshot {

namespace detail {
std::size_t NextComponentTypeIndex() {
  // Atomic, so threads registering different component types at once get different numbers.
  static std::atomic<std::size_t> next{0};
  return next++;
}
}  // namespace detail

void ComponentPoolBase::Append(Entity e) {
  // A second component for one id would leave the first one's place owned but unreachable.
  SHARDSHOT_ASSERT(!e.IsNull() && (e.id >= _sparse.size() || _sparse[e.id] >= _owners.size() ||
                                   _owners[_sparse[e.id]].id != e.id),
                   "a component added for an entity id that already has one in this pool");
  if (e.id >= _sparse.size()) _sparse.resize(e.id + 1, kNowhere);
  // The new place is the current owner count, holes included, which matches where Emplace has just
  // stored the value.
  _sparse[e.id] = static_cast<std::uint32_t>(_owners.size());
  _owners.push_back(e);
}

void ComponentPoolBase::Remove(Entity e) {
  const std::uint32_t place = PlaceOf(e);
  if (place == kNowhere) return;
  if (_pins > 0) {
    // The value itself is not destroyed until the last Unpin; only its owner is cleared.
    _owners[place] = Entity{};
    ++_holes;
    return;
  }
  SHARDSHOT_ASSERT(_holes == 0, "an unpinned pool still has holes, so the last place may be one");
  const std::size_t last = _owners.size() - 1;
  // Removing B from A B C D moves D into place 1, giving A D C. The last place needs no move.
  if (place != last) {
    const Entity moved = _owners[last];
    _owners[place] = moved;
    _sparse[moved.id] = place;
    MoveData(last, place);
  }
  _owners.pop_back();
  TruncateData(last);
}

void ComponentPoolBase::Unpin() {
  SHARDSHOT_ASSERT(_pins > 0, "a pool unpinned more often than pinned");
  if (--_pins > 0 || _holes == 0) return;
  // Close the holes keeping the order, so what was packed mostly stays packed.
  std::size_t out = 0;
  for (std::size_t in = 0; in < _owners.size(); ++in) {
    const Entity e = _owners[in];
    if (e.IsNull()) continue;
    // For A, hole, C, D: C moves to place 1 and D to 2, and out ends at 3. As out never passes in,
    // no unmoved value is overwritten.
    if (in != out) {
      _owners[out] = e;
      _sparse[e.id] = static_cast<std::uint32_t>(out);
      MoveData(in, out);
    }
    ++out;
  }
  _owners.resize(out);
  TruncateData(out);
  _holes = 0;
}

void ComponentPoolBase::MoveTo(Entity e, std::size_t place) {
  if (_pins > 0) throw EcsError("ComponentPool::MoveTo: the pool is pinned by a walk");
  const std::uint32_t from = PlaceOf(e);
  if (from == kNowhere || place >= _owners.size())
    throw EcsError("ComponentPool::MoveTo: entity " + ToString(e) + " has no component here");
  if (from == place) return;
  // An unpinned pool has no holes, so this is a real entity whose id can index the table.
  const Entity other = _owners[place];
  _owners[place] = e;
  _owners[from] = other;
  _sparse[e.id] = static_cast<std::uint32_t>(place);
  _sparse[other.id] = from;
  SwapData(from, place);
}

}  // namespace shardshot
