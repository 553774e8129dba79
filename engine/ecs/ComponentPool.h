#pragma once
// Dense storage of one component type: a sparse set. Components sit packed by place, so walking
// them is cache friendly; a sparse table maps an entity id to its place. Places are grouped in
// fixed pages that never move, so appending never moves a stored component.
//
// While a filter walks a pool, the pool is pinned: no component changes place, so the walk can
// read components by place. Removals during that time leave holes, closed at the last Unpin.
#include "engine/ecs/Entity.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace shardshot {

namespace detail {
std::size_t NextComponentTypeIndex();
}

/// A small dense number per component type, used to index the world's pools.
template <typename T>
std::size_t ComponentTypeIndex() {
  static const std::size_t index = detail::NextComponentTypeIndex();
  return index;
}

/// The part of a pool that does not depend on the component type: who owns which place.
class ComponentPoolBase {
 public:
  /// Places per page, the same for every component type so walks change pages together.
  static constexpr std::size_t kPageShift = 8;
  static constexpr std::size_t kPageSize = std::size_t{1} << kPageShift;

  virtual ~ComponentPoolBase() = default;

  /// True when this living entity (same generation) has the component.
  bool Has(Entity e) const { return PlaceOf(e) != kNowhere; }
  /// Number of components stored.
  std::size_t Size() const { return _owners.size() - _holes; }
  /// The owner of each place; a null entity marks a hole.
  const std::vector<Entity>& Owners() const { return _owners; }
  /// Removes the entity's component if it has one.
  void Remove(Entity e);

  /// Keeps every component in its place until the matching Unpin.
  void Pin() { ++_pins; }
  /// Ends one pin; the last one closes the holes.
  void Unpin();
  /// True while some walk holds the pool pinned.
  bool IsPinned() const { return _pins > 0; }
  /// Swaps the entity's component into `place`. Only while unpinned.
  void MoveTo(Entity e, std::size_t place);

 protected:
  static constexpr std::uint32_t kNowhere = Entity::kNoId;

  std::uint32_t PlaceOf(Entity e) const {
    if (e.id >= _sparse.size()) return kNowhere;
    const std::uint32_t place = _sparse[e.id];
    return place < _owners.size() && _owners[place] == e ? place : kNowhere;
  }
  // Records the owner of a component just appended to the data.
  void Append(Entity e);

  virtual void MoveData(std::size_t from, std::size_t to) = 0;
  virtual void SwapData(std::size_t a, std::size_t b) = 0;
  virtual void TruncateData(std::size_t size) = 0;

 private:
  std::vector<std::uint32_t> _sparse;  // entity id -> place; validated against _owners
  std::vector<Entity> _owners;
  std::size_t _holes = 0;
  int _pins = 0;
};

template <typename T>
class ComponentPool final : public ComponentPoolBase {
 public:
  /// The entity's component, or null when it has none.
  T* Find(Entity e) {
    const std::uint32_t place = PlaceOf(e);
    return place == kNowhere ? nullptr : &At(place);
  }
  /// The component in a place known to be occupied.
  T& At(std::size_t place) { return _pages[place >> kPageShift][place & (kPageSize - 1)]; }
  /// The first component of a page; the page's places follow it.
  T* Page(std::size_t page) { return _pages[page].data(); }
  /// Stores a component for an entity that has none of this type yet.
  T& Emplace(Entity e, T value) {
    const std::size_t page = _count >> kPageShift;
    if (page == _pages.size()) _pages.emplace_back().reserve(kPageSize);
    T& stored = _pages[page].emplace_back(std::move(value));
    ++_count;
    Append(e);
    return stored;
  }

 private:
  void MoveData(std::size_t from, std::size_t to) override { At(to) = std::move(At(from)); }
  void SwapData(std::size_t a, std::size_t b) override {
    using std::swap;
    swap(At(a), At(b));
  }
  void TruncateData(std::size_t size) override {
    // Emptied pages keep their memory: the next components reuse it.
    for (; _count > size; --_count) _pages[(_count - 1) >> kPageShift].pop_back();
  }

  std::vector<std::vector<T>> _pages;  // each reserved to kPageSize, so it never reallocates
  std::size_t _count = 0;
};

}  // namespace shardshot
