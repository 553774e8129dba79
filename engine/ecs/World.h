#pragma once
// The level's entity store. Entities are handles; components are plain copyable value records
// stored per type in dense pools. An event is an entity carrying one event component, so
// removing an entity's last component destroys the entity.
//
// A component reference stays valid until a component of its type is removed outside a walk
// over it, or the world is packed (the system group packs after every run).
#include "engine/ecs/ComponentPool.h"
#include "engine/ecs/EcsError.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityQuery.h"
#include "engine/ecs/TypeName.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace shardshot {

class World {
 public:
  /// An empty world.
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// Creates an entity with no components.
  Entity NewEntity();
  /// Creates an entity carrying just this component; event components travel this way.
  template <typename T>
  Entity NewEntityWith(T value);
  /// Destroys a living entity with all its components; a dead or null handle is ignored.
  void DelEntity(Entity e);
  /// True from the entity's creation until it is destroyed.
  bool IsAlive(Entity e) const;
  /// Number of living entities.
  std::size_t AliveCount() const { return _alive; }
  /// Number of components a living entity carries (0 for a dead one).
  std::uint32_t ComponentCount(Entity e) const;

  /// Gives the entity a value-initialised T, or returns the T it already has. Throws EcsError
  /// for a dead entity.
  template <typename T>
  T& Add(Entity e);
  /// The entity's T; throws EcsError naming the type when the entity has none or is dead.
  template <typename T>
  T& Get(Entity e);
  /// The entity's T, read only.
  template <typename T>
  const T& Get(Entity e) const;
  /// True when the entity is alive and has a T.
  template <typename T>
  bool Has(Entity e) const;
  /// Removes the entity's T if it has one; removing its last component destroys the entity.
  template <typename T>
  void Del(Entity e);
  /// Removes every T in the world, destroying entities left empty (how one-frame components end).
  template <typename T>
  void DelAll();
  /// Number of T components in the world.
  template <typename T>
  std::size_t Count() const;

  /// The storage of T, created on first use.
  template <typename T>
  ComponentPool<T>& Pool();
  /// The query shared by all filters over these component type indices; their pools must exist.
  EntityQuery& Query(std::vector<std::size_t> include, std::vector<std::size_t> exclude);
  /// Moves components so that each filter owning its pools walks them as plain arrays; it
  /// voids component references. Does nothing to pools a walk holds.
  void Pack();

 private:
  struct Slot {
    std::uint32_t generation = 0;
    std::uint32_t components = 0;
    bool alive = false;
  };

  ComponentPoolBase* PoolAt(std::size_t type) const {
    return type < _pools.size() ? _pools[type].get() : nullptr;
  }
  [[noreturn]] void ThrowMissing(Entity e, const char* operation, const std::string& type) const;
  void ComponentAdded(std::size_t type, Entity e);
  void ComponentRemoved(std::size_t type, Entity e);
  void Free(Entity e);

  std::vector<Slot> _slots;  // by entity id
  std::vector<std::uint32_t> _freeIds;
  std::size_t _alive = 0;
  std::vector<std::unique_ptr<ComponentPoolBase>> _pools;  // by component type index
  std::vector<std::vector<EntityQuery*>> _queriesByType;   // queries reading each type
  std::vector<bool> _owned;                                // by type: some query packs this pool
  std::vector<EntityQuery*> _owners;                       // in creation order
  std::map<std::pair<std::vector<std::size_t>, std::vector<std::size_t>>,
           std::unique_ptr<EntityQuery>>
      _queries;
};

template <typename T>
ComponentPool<T>& World::Pool() {
  static_assert(std::is_copy_constructible_v<T>, "components are copyable value records");
  const std::size_t type = ComponentTypeIndex<T>();
  if (type >= _pools.size()) {
    _pools.resize(type + 1);
    _queriesByType.resize(type + 1);
    _owned.resize(type + 1);
  }
  if (!_pools[type]) _pools[type] = std::make_unique<ComponentPool<T>>();
  return static_cast<ComponentPool<T>&>(*_pools[type]);
}

template <typename T>
Entity World::NewEntityWith(T value) {
  const Entity e = NewEntity();
  Pool<T>().Emplace(e, std::move(value));
  ComponentAdded(ComponentTypeIndex<T>(), e);
  return e;
}

template <typename T>
T& World::Add(Entity e) {
  if (!IsAlive(e)) ThrowMissing(e, "Add", TypeName<T>());
  ComponentPool<T>& pool = Pool<T>();
  if (T* existing = pool.Find(e)) return *existing;
  T& added = pool.Emplace(e, T{});
  ComponentAdded(ComponentTypeIndex<T>(), e);
  return added;
}

template <typename T>
T& World::Get(Entity e) {
  auto* pool = static_cast<ComponentPool<T>*>(PoolAt(ComponentTypeIndex<T>()));
  T* found = pool ? pool->Find(e) : nullptr;
  if (!found) ThrowMissing(e, "Get", TypeName<T>());
  return *found;
}

template <typename T>
const T& World::Get(Entity e) const {
  return const_cast<World*>(this)->Get<T>(e);
}

template <typename T>
bool World::Has(Entity e) const {
  const ComponentPoolBase* pool = PoolAt(ComponentTypeIndex<T>());
  return pool && pool->Has(e);
}

template <typename T>
void World::Del(Entity e) {
  const std::size_t type = ComponentTypeIndex<T>();
  ComponentPoolBase* pool = PoolAt(type);
  if (!pool || !pool->Has(e)) return;
  pool->Remove(e);
  ComponentRemoved(type, e);
}

template <typename T>
void World::DelAll() {
  const std::size_t type = ComponentTypeIndex<T>();
  ComponentPoolBase* pool = PoolAt(type);
  if (!pool) return;
  std::vector<Entity> owners;
  owners.reserve(pool->Size());
  for (Entity e : pool->Owners())
    if (!e.IsNull()) owners.push_back(e);
  for (Entity e : owners) {
    pool->Remove(e);
    ComponentRemoved(type, e);
  }
}

template <typename T>
std::size_t World::Count() const {
  const ComponentPoolBase* pool = PoolAt(ComponentTypeIndex<T>());
  return pool ? pool->Size() : 0;
}

}  // namespace shardshot
