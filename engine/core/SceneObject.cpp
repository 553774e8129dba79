/*
 * Keeps a scene object's effective active state in step with its own flag and its ancestors, and
 * passes messages to its components. A change of flag or of parent goes through
 * RefreshActiveInHierarchy, which wakes or disables the components and then descends to the
 * children. Registering, waking and destroying components is left to the engine.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace shardshot {

SceneObject::SceneObject(Engine& engine, std::string name)
    : _engine(&engine), _name(std::move(name)), _sceneHandle(engine.SceneHandle()), _transform(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) { _layer = layer; }

Component& SceneObject::Attach(std::shared_ptr<Component> component) {
  Component& c = *component;
  c._object = this;
  _components.push_back(std::move(component));
  _engine->Register(c);
  // On an inactive object the component waits until RefreshActiveInHierarchy turns the object
  // active and calls Awaken.
  if (_activeInHierarchy) _engine->Awaken(*this);
  return c;
}

void SceneObject::RemoveComponent(Component& component) { _engine->Destroy(component); }

void SceneObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  Transform* parent = _transform.Parent();
  RefreshActiveInHierarchy(!parent || parent->Object()._activeInHierarchy);
}

void SceneObject::RefreshActiveInHierarchy(bool parentActive) {
  bool now = parentActive && _activeSelf && !_destroyed;
  // Children depend on this object only through this value, so an unchanged value ends the walk.
  // Setting the flag of an object under an inactive parent therefore stops here.
  if (now == _activeInHierarchy) return;
  _activeInHierarchy = now;
  if (now) {
    _engine->Awaken(*this);
  } else {
    for (auto& c : _components) {
      _engine->Routines().StopAll(*c);
      if (c->_enabledCalled) _engine->CallDisable(*c);
    }
  }
  for (Transform* child : _transform.Children()) child->Object().RefreshActiveInHierarchy(now);
}

void SceneObject::OnParentChanged() {
  Transform* parent = _transform.Parent();
  RefreshActiveInHierarchy(!parent || parent->Object()._activeInHierarchy);
}

void SceneObject::DontDestroyOnLoad() {
  SceneObject& root = _transform.Root().Object();
  if (&root != this)
    Log::Warning("DontDestroyOnLoad on '{}', which is not a root: its root '{}' survives loads", _name,
                 root._name);
  root._sceneHandle = -1;
}

int SceneObject::SendMessage(std::string_view op, const MessageArg& arg) {
  int received = 0;
  // Receivers may add or remove components; walk a copy.
  auto components = _components;
  // The copied shared_ptrs keep each component alive through the loop, even if an earlier receiver
  // had it removed.
  for (auto& c : components)
    if (!c->_removed && c->Receive(op, arg)) ++received;
  if (received == 0) Log::Warning("SendMessage '{}' on '{}' has no receiver", op, _name);
  return received;
}

}  // namespace shardshot
