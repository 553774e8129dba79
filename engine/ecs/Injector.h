#pragma once
// Fills one system's fields by their type: a World* gets the group's world, a Filter is bound to
// it, and any other T* gets the shared object handed to the group as exactly a T. A field whose
// type was never handed over stays null, and a warning names the system and the type.
#include "engine/ecs/Filter.h"
#include "engine/ecs/World.h"

#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace shardshot {

class Injector {
 public:
  using Objects = std::unordered_map<std::type_index, void*>;

  /// An injector for one system, over the group's world and shared objects.
  Injector(World& world, const Objects& objects, std::string systemName)
      : _world(world), _objects(objects), _systemName(std::move(systemName)) {}

  /// A world field receives the group's world.
  void operator()(World*& field) { field = &_world; }
  /// A filter field is bound to the group's world.
  template <typename... T>
  void operator()(Filter<T...>& field) {
    field.Bind(_world);
  }
  /// Any other pointer field receives the shared object of exactly its type, or null.
  template <typename T>
  void operator()(T*& field) {
    field = static_cast<T*>(Find(typeid(T)));
  }

 private:
  void* Find(const std::type_info& type);

  World& _world;
  const Objects& _objects;
  std::string _systemName;
  std::set<std::type_index> _warned;
};

}  // namespace shardshot
