#pragma once
// A scene object: a name, a tag, a layer, an active flag, a transform in the hierarchy and a list
// of components. Objects are created and destroyed through the Engine, which owns them.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/LifeToken.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace shardshot {

class Engine;

class SceneObject {
 public:
  SceneObject(Engine& engine, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  Engine& GetEngine() const { return *_engine; }
  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  const std::string& Tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return _tag == tag; }
  int Layer() const { return _layer; }
  void SetLayer(int layer);
  Transform& GetTransform() { return _transform; }
  const Transform& GetTransform() const { return _transform; }

  /// The object's own flag.
  bool ActiveSelf() const { return _activeSelf; }
  /// Active and every ancestor active: only then do its components run.
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  /// Switches the object on or off; components see enable and disable call-ins.
  void SetActive(bool active);

  /// True once destruction took effect (the object is about to be freed).
  bool IsDestroyed() const { return _destroyed; }
  /// Marks the object to survive scene loads (with its whole subtree).
  void DontDestroyOnLoad();
  /// The scene load this object belongs to; -1 for objects that survive loads.
  int SceneHandle() const { return _sceneHandle; }

  /// Adds a component of type T, constructed from the arguments.
  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  /// Adds an already constructed component.
  Component& AddComponent(std::shared_ptr<Component> component) { return Attach(std::move(component)); }
  /// Removes (destroys at the end of the frame) a component.
  void RemoveComponent(Component& component);

  template <typename T>
  T* GetComponent() const {
    for (const auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_removed) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_removed) out.push_back(t);
    return out;
  }
  /// First T on this object or any descendant, depth first; inactive ones only when asked.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : _transform.Children())
      if (T* t = c->Object().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  /// First T on this object or any ancestor.
  template <typename T>
  T* GetComponentInParent() const {
    for (const Transform* t = &_transform; t; t = t->Parent())
      if (T* c = t->Object().GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::shared_ptr<Component>>& Components() const { return _components; }

  /// Calls the operation named `op` on every component that offers it; logs when none does.
  /// Returns how many components received it.
  int SendMessage(std::string_view op, const MessageArg& arg = {});

  /// A reference that reads as empty once this object is destroyed.
  Ref<SceneObject> GetRef() { return Ref<SceneObject>(this, _life.Watch()); }
  Ref<Transform> GetTransformRef() { return Ref<Transform>(&_transform, _life.Watch()); }

 private:
  friend class Engine;
  friend class Transform;
  Component& Attach(std::shared_ptr<Component> component);
  void OnParentChanged();
  void RefreshActiveInHierarchy(bool parentActive);
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return;
    for (const auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_removed) out.push_back(t);
    for (Transform* c : _transform.Children()) c->Object().CollectInChildren(out, includeInactive);
  }

  Engine* _engine;
  std::string _name;
  std::string _tag = "Untagged";
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  bool _destroyed = false;
  bool _destroyRequested = false;
  bool _lostComponents = false;  // a component was removed; its slot goes at the end of the frame
  int _sceneHandle = 0;
  Transform _transform;
  // Refs watch this token; it is released the moment destruction takes effect, while the memory
  // itself is freed at the end of the frame so that loops over objects stay valid.
  LifeToken _life;
  std::vector<std::shared_ptr<Component>> _components;
};

template <typename T>
T* Component::GetComponent() const { return Object().GetComponent<T>(); }
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return Object().GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const { return Object().GetComponentInParent<T>(); }

}  // namespace shardshot
