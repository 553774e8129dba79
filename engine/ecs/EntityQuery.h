#pragma once
// The world's live list of the entities that have every included component and none of the
// excluded ones. Filters with the same component lists share one query. The world keeps it up
// to date as components come and go.
//
// Walk rule: a walk visits the entities that matched when it began. One that stops matching
// during the walk (deleted, lost a component, gained an excluded one) is not visited afterwards;
// one that starts matching during the walk is left for the next walk. Walks over one query may
// nest.
//
// Speed: the first query over a pool owns it. Pack() swaps an owner's members' components to
// the same places, in member order, in every included pool, so a walk reads them by place as
// from plain arrays. A walk pins the included pools, so nothing moves under it. Outside Pack,
// a packed place only changes hands when its member's component is removed, and that member
// leaves the query, so the packed prefix just shrinks to the first member that leaves. Members
// past it (and every member of a query that owns nothing) are reached through the sparse tables.
#include "engine/ecs/ComponentPool.h"
#include "engine/ecs/Entity.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace shardshot {

class EntityQuery {
 public:
  class Iterator;
  struct Sentinel {};

  /// A query over these pools; only an owner packs its included pools.
  EntityQuery(std::vector<ComponentPoolBase*> include, std::vector<const ComponentPoolBase*> exclude,
              bool owner);
  EntityQuery(const EntityQuery&) = delete;
  EntityQuery& operator=(const EntityQuery&) = delete;

  /// True when the entity has every included component and no excluded one.
  bool Matches(Entity e) const;
  /// Brings the entity's membership up to date after one of its components changed.
  void Refresh(Entity e);
  /// Drops the entity if it is a member (it is being destroyed).
  void Remove(Entity e);
  /// True when the entity is a member.
  bool Contains(Entity e) const;
  /// Number of members, including ones that joined during an open walk.
  std::size_t Count() const { return _members.size() - _holes + _joining.size(); }
  /// The first member in walk order, or a null entity when there is none.
  Entity First() const;

  /// Moves an owner's members' components into member order; nothing happens during a walk.
  void Pack();

  /// Opens a walk over the current members.
  Iterator begin();
  /// Where every walk ends.
  Sentinel end() { return {}; }

 private:
  static constexpr std::uint32_t kNotMember = Entity::kNoId;

  void Insert(Entity e);
  void Lock();
  void Unlock();
  void Settle();
  Entity MemberAt(std::uint32_t slot) const;

  std::vector<ComponentPoolBase*> _include;
  std::vector<const ComponentPoolBase*> _exclude;
  std::vector<Entity> _members;       // in walk order; null entities are holes
  std::vector<Entity> _joining;       // members that joined during an open walk
  std::vector<std::uint32_t> _slots;  // entity id -> index in _members then _joining, or kNotMember
  std::size_t _holes = 0;
  int _walks = 0;
  bool _owner;
  std::size_t _packed = 0;  // leading members whose components sit at their index
};

/// One walk over a query. It keeps the query locked while it lives, so it can't be copied.
class EntityQuery::Iterator {
 public:
  /// Locks the query and stands on its first member.
  explicit Iterator(EntityQuery& query) : _query(&query) {
    _query->Lock();
    // The member list does not move while locked: joiners wait in _joining.
    _begin = _current = _query->_members.data();
    _end = _begin + _query->_members.size();
    _packedEnd = _begin + _query->_packed;
    SkipHoles();
  }
  Iterator(Iterator&& other) noexcept
      : _query(other._query), _begin(other._begin), _current(other._current), _end(other._end),
        _packedEnd(other._packedEnd) {
    other._query = nullptr;
  }
  Iterator(const Iterator&) = delete;
  Iterator& operator=(const Iterator&) = delete;
  Iterator& operator=(Iterator&&) = delete;
  ~Iterator() {
    if (_query) _query->Unlock();
  }

  /// The entity the walk stands on.
  Entity operator*() const { return *_current; }
  /// Steps to the next entity that is still a member.
  Iterator& operator++() {
    ++_current;
    SkipHoles();
    return *this;
  }
  /// True once the walk is over.
  bool operator==(Sentinel) const { return _current == _end; }

  /// The current entity's place in walk order.
  std::size_t Index() const { return std::size_t(_current - _begin); }
  /// True when the current entity's components sit at Index() in every included pool; when
  /// false they must be looked up.
  bool IsPacked() const { return _current < _packedEnd; }
  /// The current entity's slot in the member list; it turns null if the entity leaves.
  const Entity* Slot() const { return _current; }

  /// The walk's member list: holes are null entities, and it does not move while the walk lasts.
  const Entity* Members() const { return _begin; }
  /// Number of members the walk visits at most.
  std::size_t MemberCount() const { return std::size_t(_end - _begin); }
  /// Number of leading members whose components sit at their index in every included pool.
  std::size_t PackedCount() const { return std::size_t(_packedEnd - _begin); }

 private:
  void SkipHoles() {
    while (_current != _end && _current->IsNull()) ++_current;
  }

  EntityQuery* _query;
  const Entity* _begin;
  const Entity* _current;
  const Entity* _end;
  const Entity* _packedEnd;
};

inline EntityQuery::Iterator EntityQuery::begin() { return Iterator(*this); }

}  // namespace shardshot
