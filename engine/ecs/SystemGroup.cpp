/*
 * Takes a list of owned systems through three phases in one direction: building, initialised,
 * destroyed. Systems, one-frame removers and shared objects are accepted only while building, and
 * a registration, Init or Run in the wrong phase throws EcsError. Init gives each system its own
 * injector over the same world and object map.
 */
#include "engine/ecs/SystemGroup.h"

#include "engine/core/Log.h"
#include "engine/ecs/EcsError.h"
#include "engine/ecs/Injector.h"
#include "engine/ecs/TypeName.h"

namespace shardshot {

SystemGroup::SystemGroup(World& world) : _world(world) {}

SystemGroup::~SystemGroup() {
  if (_phase == Phase::Initialised) Destroy();
}

const char* SystemGroup::PhaseName(Phase phase) {
  switch (phase) {
    case Phase::Building: return "being built";
    case Phase::Initialised: return "initialised";
    case Phase::Destroyed: return "destroyed";
  }
  return "";
}

void SystemGroup::RequirePhase(Phase phase, const char* operation) const {
  if (_phase == phase) return;
  throw EcsError(std::string("SystemGroup::") + operation + " needs a group " +
                 PhaseName(phase) + ", but it is " + PhaseName(_phase));
}

void SystemGroup::AddSystem(std::unique_ptr<System> system) {
  RequirePhase(Phase::Building, "Add");
  if (!system) throw EcsError("SystemGroup::Add: the system is null");
  _systems.push_back(std::move(system));
}

void SystemGroup::AddOneFrame(void (*remove)(World&)) {
  RequirePhase(Phase::Building, "OneFrame");
  _oneFrames.push_back(remove);
}

void SystemGroup::AddObject(const std::type_info& type, void* object) {
  RequirePhase(Phase::Building, "Inject");
  if (!object) Log::Warning("SystemGroup: the shared {} handed over is null", TypeName(type));
  _objects[type] = object;
}

void SystemGroup::Init() {
  RequirePhase(Phase::Building, "Init");
  for (auto& system : _systems) {
    Injector in(_world, _objects, system->Name());
    system->Inject(in);
  }
  // Set before the Init calls: if one throws, the group's destructor still calls Destroy on every
  // system, even those whose Init never ran.
  _phase = Phase::Initialised;
  for (auto& system : _systems) system->Init();
}

void SystemGroup::Run() {
  RequirePhase(Phase::Initialised, "Run");
  for (auto& system : _systems) system->Run();
  for (auto remove : _oneFrames) remove(_world);
  _world.Pack();  // no system holds a component reference now
}

void SystemGroup::Destroy() {
  if (_phase == Phase::Destroyed) return;
  // A group destroyed while still being built skips the systems' Destroy, as their Init never ran.
  if (_phase == Phase::Initialised)
    for (auto& system : _systems) system->Destroy();
  _phase = Phase::Destroyed;
  // Released one by one to keep the order of adding; a vector promises no order when it destroys
  // its elements.
  for (auto& system : _systems) system.reset();
  _systems.clear();
}

}  // namespace shardshot
