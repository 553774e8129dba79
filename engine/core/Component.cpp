/*
 * Connects a component to the engine of the object it sits on: enabling, disabling and routines
 * are passed on from here, while operations offered by name are kept in the component itself. On a
 * component without an object, SetEnabled only changes the flag, starting a routine logs a
 * warning, and Object() throws.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Mesh.h"

namespace shardshot {

Component::Component() = default;
Component::~Component() = default;

RenderedMesh* Component::AsRenderedMesh() {
  // The flag is separate from the pointer because null is a valid answer that has to be remembered
  // too.
  if (!_renderedMeshKnown) {
    _renderedMesh = dynamic_cast<RenderedMesh*>(this);
    _renderedMeshKnown = true;
  }
  return _renderedMesh;
}

SceneObject& Component::Object() const {
  if (!_object) throw MissingReferenceError("this component is not on a scene object");
  return *_object;
}

Transform& Component::GetTransform() const { return Object().GetTransform(); }

bool Component::IsActiveAndEnabled() const {
  return _enabled && !_removed && _object && _object->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  // Before Awake only the flag changes; Engine::Awaken reads it right after Awake and calls
  // OnEnable then.
  if (!_object || !_object->ActiveInHierarchy() || !_awoken) return;
  Engine& engine = _object->GetEngine();
  if (enabled) {
    engine.CallEnable(*this);
  } else if (_enabledCalled) {
    // A component that disables itself in its own Awake has had no OnEnable yet, so it gets no
    // OnDisable either.
    engine.CallDisable(*this);
  }
}

void Component::Offer(std::string name, std::function<void(const MessageArg&)> op) {
  _operations.emplace_back(std::move(name), std::move(op));
}

void Component::Offer(std::string name, std::function<void()> op) {
  _operations.emplace_back(std::move(name), [op = std::move(op)](const MessageArg&) { op(); });
}

bool Component::Receive(std::string_view op, const MessageArg& arg) {
  bool found = false;
  // Does not stop at the first match: operations offered under the same name run in the order they
  // were offered.
  for (auto& [name, fn] : _operations)
    if (name == op) {
      fn(arg);
      found = true;
    }
  return found;
}

void Component::StartRoutine(Routine routine) { StartRoutine("", std::move(routine)); }

void Component::StartRoutine(std::string name, Routine routine) {
  if (!_object || _removed || !_object->ActiveInHierarchy()) {
    Log::Warning("Routine '{}' of {} not started: its object is inactive or gone", name, TypeName());
    return;
  }
  Object().GetEngine().Routines().Start(*this, std::move(name), std::move(routine));
}

void Component::StopRoutine(std::string_view name) {
  if (_object) _object->GetEngine().Routines().Stop(*this, name);
}

void Component::StopAllRoutines() {
  if (_object) _object->GetEngine().Routines().StopAll(*this);
}

bool Component::IsRoutineRunning(std::string_view name) const {
  return _object && _object->GetEngine().Routines().IsRunning(*this, name);
}

}  // namespace shardshot
