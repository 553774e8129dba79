#include "engine/ecs/ComponentPool.h"

#include "engine/ecs/EcsError.h"

#include <atomic>

namespace shardshot {

namespace detail {
std::size_t NextComponentTypeIndex() {
  static std::atomic<std::size_t> next{0};
  return next++;
}
}  // namespace detail

void ComponentPoolBase::Append(Entity e) {
  if (e.id >= _sparse.size()) _sparse.resize(e.id + 1, kNowhere);
  _sparse[e.id] = static_cast<std::uint32_t>(_owners.size());
  _owners.push_back(e);
}

void ComponentPoolBase::Remove(Entity e) {
  const std::uint32_t place = PlaceOf(e);
  if (place == kNowhere) return;
  if (_pins > 0) {
    _owners[place] = Entity{};
    ++_holes;
    return;
  }
  const std::size_t last = _owners.size() - 1;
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
  if (--_pins > 0 || _holes == 0) return;
  // Close the holes keeping the order, so what was packed mostly stays packed.
  std::size_t out = 0;
  for (std::size_t in = 0; in < _owners.size(); ++in) {
    const Entity e = _owners[in];
    if (e.IsNull()) continue;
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
  const Entity other = _owners[place];
  _owners[place] = e;
  _owners[from] = other;
  _sparse[e.id] = static_cast<std::uint32_t>(place);
  _sparse[other.id] = from;
  SwapData(from, place);
}

}  // namespace shardshot
