#pragma once
// A system's view of the entities that have some components and lack others:
//   Filter<TouchComponent>                            every entity with a touch component
//   Filter<Inc<GunComponent, ObjectComponent>, Exc<BonusEvent>>
// Walking it yields entries: an entry is its entity (it converts to Entity) and reads the
// included components the fastest way. ForEach is quicker still, for hot loops. Entities and
// components may be created and destroyed during a walk: EntityQuery states which entities are
// visited, and nothing a walk reads moves while it lasts.
//   for (auto gun : _guns) { gun.Get<GunComponent>().ReadyToShoot = true; }
//   for (Entity e : _guns) { _world->DelEntity(e); }
//   _bodies.ForEach([](Entity, Position& p, const Velocity& v) { p.x += v.x; });
#include "engine/ecs/EcsError.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityQuery.h"
#include "engine/ecs/TypeName.h"
#include "engine/ecs/World.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>

namespace shardshot {

/// The components a filter requires.
template <typename... T>
struct Inc {};
/// The components a filter rejects.
template <typename... T>
struct Exc {};

template <typename IncList, typename ExcList>
class BasicFilter;

template <typename... I, typename... E>
class BasicFilter<Inc<I...>, Exc<E...>> {
  static_assert(sizeof...(I) > 0, "a filter needs at least one included component");
  using Pools = std::tuple<ComponentPool<I>*...>;

  template <typename T>
  static constexpr bool kIncluded = (std::is_same_v<T, I> || ...);

 public:
  /// One visited entity of a walk, valid until the walk moves on.
  class Entry {
   public:
    /// The visited entity.
    Entity entity;

    /// An entry stands for its entity wherever an Entity is wanted.
    operator Entity() const { return entity; }
    /// An included component of the visited entity; throws EcsError when it has been removed.
    template <typename T>
    T& Get() const {
      static_assert(kIncluded<T>, "Get reads only the filter's included components");
      // Packed and still a member: the walk already knows where the component is.
      T* known = std::get<T*>(_components);
      if (known && !_slot->IsNull()) [[likely]]
        return *known;
      return _filter->template LookUp<T>(entity);
    }

   private:
    friend class BasicFilter;
    Entry(Entity e, const Entity* slot, std::tuple<I*...> components, const BasicFilter* filter)
        : entity(e), _slot(slot), _components(components), _filter(filter) {}

    const Entity* _slot;             // the member slot; null once the entity left the filter
    std::tuple<I*...> _components;  // null when the walk could not pack them
    const BasicFilter* _filter;
  };

  /// A walk over the filter; it yields entries.
  class Iterator {
   public:
    /// The entity the walk stands on.
    Entry operator*() const {
      const Entity* slot = _walk.Slot();
      if (!_walk.IsPacked()) return Entry(*slot, slot, {}, _filter);
      const std::size_t place = _walk.Index();
      const std::size_t page = place >> ComponentPoolBase::kPageShift;
      if (page != _page) {
        // Pages never move, so their addresses hold for the whole walk.
        _pages = std::apply([&](auto*... pool) { return std::tuple<I*...>{pool->Page(page)...}; },
                            _filter->_pools);
        _page = page;
      }
      const std::size_t offset = place & (ComponentPoolBase::kPageSize - 1);
      return Entry(*slot, slot,
                   std::apply([&](auto*... first) { return std::tuple<I*...>{first + offset...}; }, _pages),
                   _filter);
    }
    /// Steps to the next entity that is still a member.
    Iterator& operator++() {
      ++_walk;
      return *this;
    }
    /// True once the walk is over.
    bool operator==(EntityQuery::Sentinel end) const { return _walk == end; }

   private:
    friend class BasicFilter;
    Iterator(EntityQuery& query, const BasicFilter* filter) : _walk(query), _filter(filter) {}

    EntityQuery::Iterator _walk;
    const BasicFilter* _filter;
    mutable std::size_t _page = ~std::size_t{0};  // the page _pages points into
    mutable std::tuple<I*...> _pages{};
  };

  /// An unbound filter; a system group binds it at injection.
  BasicFilter() = default;
  /// A filter bound to the world.
  explicit BasicFilter(World& world) { Bind(world); }

  /// Points the filter at the world's matching entities.
  void Bind(World& world) {
    _world = &world;
    _pools = Pools{&world.Pool<I>()...};
    (world.Pool<E>(), ...);
    _query = &world.Query({ComponentTypeIndex<I>()...}, {ComponentTypeIndex<E>()...});
  }
  /// True once bound to a world.
  bool IsBound() const { return _query != nullptr; }
  /// The bound world.
  World& GetWorld() const {
    Require();
    return *_world;
  }

  /// Number of matching entities.
  std::size_t Count() const { return Require().Count(); }
  /// True when no entity matches.
  bool IsEmpty() const { return Count() == 0; }
  /// The first matching entity; throws EcsError when there is none.
  Entity First() const {
    const Entity e = Require().First();
    if (e.IsNull()) throw EcsError("Filter<" + Name() + ">::First: the filter is empty");
    return e;
  }
  /// An included component of any entity; throws EcsError when the entity lacks it.
  template <typename T>
  T& Get(Entity e) const {
    static_assert(kIncluded<T>, "Get reads only the filter's included components");
    Require();
    T* found = std::get<ComponentPool<T>*>(_pools)->Find(e);
    return found ? *found : _world->Get<T>(e);  // the world throws, naming the type and entity
  }

  /// Calls fn(entity, included components...) for every matching entity, by the same walk rule
  /// as range-for; the quickest way to touch every member. The references passed to fn are
  /// meant for that call.
  template <typename Fn>
  void ForEach(Fn&& fn) {
    const EntityQuery::Iterator walk = Require().begin();
    const Entity* members = walk.Members();
    const std::size_t packed = walk.PackedCount();
    // Packed members, page by page: the pages' addresses hold for the whole walk.
    for (std::size_t first = 0; first < packed; first += ComponentPoolBase::kPageSize) {
      const std::size_t page = first >> ComponentPoolBase::kPageShift;
      const std::tuple<I*...> pages{std::get<ComponentPool<I>*>(_pools)->Page(page)...};
      const std::size_t last = std::min(packed, first + ComponentPoolBase::kPageSize);
      for (std::size_t i = first; i < last; ++i) {
        const Entity e = members[i];
        if (!e.IsNull()) fn(e, std::get<I*>(pages)[i - first]...);
      }
    }
    for (std::size_t i = packed; i < walk.MemberCount(); ++i) {
      const Entity e = members[i];
      if (!e.IsNull()) fn(e, Get<I>(e)...);
    }
  }

  /// Opens a walk over the matching entities.
  Iterator begin() { return Iterator(Require(), this); }
  /// Where every walk ends.
  EntityQuery::Sentinel end() { return {}; }

 private:
  EntityQuery& Require() const {
    if (!_query) throw EcsError("Filter<" + Name() + "> is used before it is bound to a world");
    return *_query;
  }
  static std::string Name() { return TypeName<BasicFilter>(); }
  // The slow path stays out of line, so a packed walk keeps its values in registers.
  template <typename T>
  [[gnu::noinline]] T& LookUp(Entity e) const {
    return Get<T>(e);
  }

  World* _world = nullptr;
  EntityQuery* _query = nullptr;
  Pools _pools{};
};

/// Filter<A, B> requires A and B; Filter<Inc<A, B>, Exc<C>> also rejects C.
template <typename... T>
class Filter : public BasicFilter<Inc<T...>, Exc<>> {
 public:
  using BasicFilter<Inc<T...>, Exc<>>::BasicFilter;
};

template <typename... I>
class Filter<Inc<I...>> : public BasicFilter<Inc<I...>, Exc<>> {
 public:
  using BasicFilter<Inc<I...>, Exc<>>::BasicFilter;
};

template <typename... I, typename... E>
class Filter<Inc<I...>, Exc<E...>> : public BasicFilter<Inc<I...>, Exc<E...>> {
 public:
  using BasicFilter<Inc<I...>, Exc<E...>>::BasicFilter;
};

}  // namespace shardshot
