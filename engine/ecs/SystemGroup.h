#pragma once
// The level's systems over one world, run in the order they were added. Build it (Add,
// OneFrame, Inject), then Init once, Run once per frame and Destroy at the end.
//
// One-frame components: after every system has run, each registered type is removed from the
// world, in registration order. So one made by a system during a run is seen only by the
// systems after it in that run, and one made between runs is seen by every system in the next.
#include "engine/ecs/System.h"
#include "engine/ecs/World.h"

#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace shardshot {

class SystemGroup {
 public:
  /// A group over the world, which must outlive the group.
  explicit SystemGroup(World& world);
  /// Destroys the systems if Destroy was not called.
  ~SystemGroup();
  SystemGroup(const SystemGroup&) = delete;
  SystemGroup& operator=(const SystemGroup&) = delete;

  /// Takes ownership of a system and appends it to the running order; returns it.
  template <typename S>
  S& Add(std::unique_ptr<S> system) {
    static_assert(std::is_base_of_v<System, S>, "a system derives from System");
    S* added = system.get();
    AddSystem(std::move(system));  // throws on a null system before it could be dereferenced
    return *added;
  }
  /// Registers T for removal at the end of every run.
  template <typename T>
  SystemGroup& OneFrame() {
    AddOneFrame(+[](World& world) { world.DelAll<T>(); });
    return *this;
  }
  /// Shares an object with the systems' T* fields; a later object of the same type replaces it.
  template <typename T>
  SystemGroup& Inject(T* object) {
    static_assert(!std::is_const_v<T>, "shared objects are handed over as non-const pointers");
    AddObject(typeid(T), object);
    return *this;
  }

  /// Injects every system's fields, then runs each system's Init.
  void Init();
  /// Runs each system, then removes the one-frame components, then packs the world.
  void Run();
  /// Runs each system's Destroy, then releases the systems. A second call does nothing.
  void Destroy();

  /// The world the systems work on.
  World& GetWorld() const { return _world; }

 private:
  enum class Phase { Building, Initialised, Destroyed };

  void AddSystem(std::unique_ptr<System> system);
  void AddOneFrame(void (*remove)(World&));
  void AddObject(const std::type_info& type, void* object);
  static const char* PhaseName(Phase phase);
  void RequirePhase(Phase phase, const char* operation) const;

  World& _world;
  Phase _phase = Phase::Building;
  std::vector<std::unique_ptr<System>> _systems;
  std::vector<void (*)(World&)> _oneFrames;
  std::unordered_map<std::type_index, void*> _objects;
};

}  // namespace shardshot
