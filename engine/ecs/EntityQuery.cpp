#include "engine/ecs/EntityQuery.h"

#include <algorithm>

#include "engine/core/Assert.h"

namespace shardshot {

EntityQuery::EntityQuery(std::vector<ComponentPoolBase*> include,
                         std::vector<const ComponentPoolBase*> exclude, bool owner)
    : _include(std::move(include)), _exclude(std::move(exclude)), _owner(owner) {
  // Start from the smallest included pool: every member must be in it.
  const ComponentPoolBase* smallest = *std::min_element(
      _include.begin(), _include.end(), [](auto* a, auto* b) { return a->Size() < b->Size(); });
  for (Entity e : smallest->Owners())
    if (!e.IsNull() && Matches(e)) Insert(e);
}

bool EntityQuery::Matches(Entity e) const {
  for (const ComponentPoolBase* pool : _include)
    if (!pool->Has(e)) return false;
  for (const ComponentPoolBase* pool : _exclude)
    if (pool->Has(e)) return false;
  return true;
}

Entity EntityQuery::MemberAt(std::uint32_t slot) const {
  return slot < _members.size() ? _members[slot] : _joining[slot - _members.size()];
}

bool EntityQuery::Contains(Entity e) const {
  if (e.id >= _slots.size() || _slots[e.id] == kNotMember) return false;
  return MemberAt(_slots[e.id]) == e;
}

void EntityQuery::Refresh(Entity e) {
  const bool matches = Matches(e);
  if (matches == Contains(e)) return;
  if (matches)
    Insert(e);
  else
    Remove(e);
}

void EntityQuery::Insert(Entity e) {
  if (e.id >= _slots.size()) _slots.resize(e.id + 1, kNotMember);
  _slots[e.id] = static_cast<std::uint32_t>(_members.size() + _joining.size());
  (_walks > 0 ? _joining : _members).push_back(e);
}

void EntityQuery::Remove(Entity e) {
  if (!Contains(e)) return;
  const std::uint32_t slot = _slots[e.id];
  _slots[e.id] = kNotMember;
  if (_walks > 0 && slot < _members.size()) {
    // A walk may be past or before this place; a hole keeps every other member where it is.
    _members[slot] = Entity{};
    ++_holes;
    return;
  }
  // Nobody walks this part of the list, so the last entry may take the free place.
  std::vector<Entity>& list = slot < _members.size() ? _members : _joining;
  const std::uint32_t offset = slot < _members.size() ? 0 : static_cast<std::uint32_t>(_members.size());
  const Entity last = list.back();
  list[slot - offset] = last;
  list.pop_back();
  if (last != e) _slots[last.id] = slot;
  if (&list == &_members) _packed = std::min<std::size_t>(_packed, slot);
}

Entity EntityQuery::First() const {
  for (Entity e : _members)
    if (!e.IsNull()) return e;
  return _joining.empty() ? Entity{} : _joining.front();
}

void EntityQuery::Lock() {
  if (_walks++ > 0) return;  // a walk inside a walk of the same query shares the pins
  for (ComponentPoolBase* pool : _include) pool->Pin();
}

void EntityQuery::Unlock() {
  SHARDSHOT_ASSERT(_walks > 0, "a query unlocked more often than locked");
  if (--_walks > 0) return;
  for (ComponentPoolBase* pool : _include) pool->Unpin();
  Settle();
}

void EntityQuery::Pack() {
  if (!_owner || _walks > 0) return;
  if (std::any_of(_include.begin(), _include.end(),
                  [](const ComponentPoolBase* pool) { return pool->IsPinned(); }))
    return;
  // Members before _packed already hold places 0.._packed-1, so each swap below only
  // displaces components of members still to come.
  for (std::size_t i = _packed; i < _members.size(); ++i)
    for (ComponentPoolBase* pool : _include) pool->MoveTo(_members[i], i);
  _packed = _members.size();
}

void EntityQuery::Settle() {
  if (_holes == 0 && _joining.empty()) return;
  if (_holes > 0) {
    const auto firstHole = std::find_if(_members.begin(), _members.end(),
                                        [](Entity e) { return e.IsNull(); });
    _packed = std::min<std::size_t>(_packed, firstHole - _members.begin());
    std::erase_if(_members, [](Entity e) { return e.IsNull(); });
    _holes = 0;
  }
  _members.insert(_members.end(), _joining.begin(), _joining.end());
  _joining.clear();
  for (std::size_t i = 0; i < _members.size(); ++i)
    _slots[_members[i].id] = static_cast<std::uint32_t>(i);
}

}  // namespace shardshot
