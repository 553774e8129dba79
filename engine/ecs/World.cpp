/*
 * Hands out entity ids with generations, counts the components of each entity and keeps the
 * queries in step with the pools. The typed methods change a pool first and then report the change
 * here, which refreshes the queries listed under that type. The map owns the queries, while the
 * per-type and owner lists point to the same objects.
 */
#include "engine/ecs/World.h"

#include <algorithm>

#include "engine/core/Assert.h"

namespace shardshot {

World::World() = default;
World::~World() = default;

Entity World::NewEntity() {
  std::uint32_t id;
  if (!_freeIds.empty()) {
    id = _freeIds.back();
    _freeIds.pop_back();
  } else {
    id = static_cast<std::uint32_t>(_slots.size());
    _slots.emplace_back();
  }
  Slot& slot = _slots[id];
  SHARDSHOT_ASSERT(!slot.alive, "a living entity's id was on the free list");
  slot.alive = true;
  slot.components = 0;
  ++_alive;
  return Entity{id, slot.generation};
}

bool World::IsAlive(Entity e) const {
  return e.id < _slots.size() && _slots[e.id].alive && _slots[e.id].generation == e.generation;
}

std::uint32_t World::ComponentCount(Entity e) const {
  return IsAlive(e) ? _slots[e.id].components : 0;
}

void World::DelEntity(Entity e) {
  if (!IsAlive(e)) return;
  std::uint32_t left = _slots[e.id].components;
  for (std::size_t type = 0; type < _pools.size() && left > 0; ++type) {
    ComponentPoolBase* pool = _pools[type].get();
    if (!pool || !pool->Has(e)) continue;
    // Leave the queries first, so none sees the entity half taken apart.
    for (EntityQuery* query : _queriesByType[type]) query->Remove(e);
    // Taken straight from the pool rather than reported through ComponentRemoved, which would free
    // the entity at its last component and make the Free below a second one.
    pool->Remove(e);
    --left;
  }
  SHARDSHOT_ASSERT(left == 0, "an entity's component count is more than the pools hold for it");
  Free(e);
}

void World::Free(Entity e) {
  Slot& slot = _slots[e.id];
  // A second free puts the id on the free list twice, and two entities would then share it.
  SHARDSHOT_ASSERT(slot.alive && slot.generation == e.generation, "an entity freed twice");
  slot.alive = false;
  slot.components = 0;
  // Makes old handles stale: once {5, 0} is freed, id 5 comes back as {5, 1} and IsAlive({5, 0})
  // is false.
  ++slot.generation;
  _freeIds.push_back(e.id);
  --_alive;
}

void World::ComponentAdded(std::size_t type, Entity e) {
  SHARDSHOT_ASSERT(IsAlive(e), "a component added to an entity that is not alive");
  ++_slots[e.id].components;
  for (EntityQuery* query : _queriesByType[type]) query->Refresh(e);
}

void World::ComponentRemoved(std::size_t type, Entity e) {
  // The pool has already dropped the component, so queries that need this type lose the entity and
  // queries that exclude it may gain it.
  for (EntityQuery* query : _queriesByType[type]) query->Refresh(e);
  SHARDSHOT_ASSERT(IsAlive(e) && _slots[e.id].components > 0, "a component removed that the entity's count never had");
  if (--_slots[e.id].components == 0) Free(e);
}

EntityQuery& World::Query(std::vector<std::size_t> include, std::vector<std::size_t> exclude) {
  // Order and duplicates don't change what matches, so {3, 1, 3} becomes {1, 3} and finds the same
  // query as {1, 3}.
  std::sort(include.begin(), include.end());
  include.erase(std::unique(include.begin(), include.end()), include.end());
  std::sort(exclude.begin(), exclude.end());
  exclude.erase(std::unique(exclude.begin(), exclude.end()), exclude.end());
  if (include.empty()) throw EcsError("World::Query: a filter needs at least one included component");

  auto key = std::make_pair(include, exclude);
  if (auto found = _queries.find(key); found != _queries.end()) return *found->second;

  // A missing pool throws before any list or ownership mark is changed.
  auto poolsOf = [this](const std::vector<std::size_t>& types) {
    std::vector<ComponentPoolBase*> pools;
    for (std::size_t type : types) {
      ComponentPoolBase* pool = PoolAt(type);
      if (!pool) throw EcsError("World::Query: component type #" + std::to_string(type) +
                                " has no pool; filters create their pools before binding");
      pools.push_back(pool);
    }
    return pools;
  };
  const std::vector<ComponentPoolBase*> excluded = poolsOf(exclude);
  // The first query over a pool owns it; later ones never reorder it, so they can't undo
  // each other's packing.
  const bool owner = std::none_of(include.begin(), include.end(),
                                  [this](std::size_t type) { return _owned[type]; });
  auto query = std::make_unique<EntityQuery>(
      poolsOf(include), std::vector<const ComponentPoolBase*>(excluded.begin(), excluded.end()),
      owner);
  EntityQuery* raw = query.get();
  // Ownership takes all the included pools or none: after a query owns {1, 2}, one over {2, 3}
  // owns nothing, and pool 3 stays free for a later query.
  if (owner) {
    for (std::size_t type : include) _owned[type] = true;
    _owners.push_back(raw);
  }
  for (std::size_t type : include) _queriesByType[type].push_back(raw);
  // Excluded types are listed too, since gaining or losing one can change whether an entity
  // matches.
  for (std::size_t type : exclude) _queriesByType[type].push_back(raw);
  _queries.emplace(std::move(key), std::move(query));
  return *raw;
}

void World::Pack() {
  for (EntityQuery* query : _owners) query->Pack();
}

void World::ThrowMissing(Entity e, const char* operation, const std::string& type) const {
  const std::string where = std::string("World::") + operation + "<" + type + ">: entity " + ToString(e);
  if (!IsAlive(e)) throw EcsError(where + " is not alive");
  throw EcsError(where + " has no such component");
}

}  // namespace shardshot
