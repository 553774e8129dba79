#pragma once
// Components give scene objects behaviour. The engine calls them when they are created, enabled
// and disabled, once before their first update, every frame, every fixed step, on contacts and
// triggers, and when they are destroyed. Derive, override the call-ins you need, and describe
// authored fields in Describe() so templates can set them.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/LifeToken.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace shardshot {

class SceneObject;
class Transform;
class Fields;
class ContentErrors;
class Routine;
class RenderedMesh;

/// The argument an operation called by name may carry (animation events pass one).
using MessageArg = std::variant<std::monostate, int, float, std::string>;

/// One contact between two bodies, as seen from the receiving object's side.
struct Collision {
  SceneObject* other = nullptr;      // the object touched
  class Component* otherCollider = nullptr;
  Vec3 point{0};                     // a contact point in world space
  Vec3 normal{0};                    // pointing from the other object toward this one
  Vec3 relativeVelocity{0};         // the other body's velocity minus this one's
  float impulse = 0;
};

/// Names a component type for templates, messages and singleton objects.
#define SHARDSHOT_COMPONENT(Type)                        \
 public:                                                 \
  static constexpr const char* kTypeName = #Type;        \
  const char* TypeName() const override { return kTypeName; }

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual const char* TypeName() const = 0;
  /// The mesh it shows to the mesh raycast, if it shows one. A shot's raycast walks every
  /// component of the scene, and a cast to the interface searches the type tree: the answer is
  /// worked out on the first call and kept, as a component's type never changes.
  RenderedMesh* AsRenderedMesh();
  /// Lists the authored fields once: templates read them, validation names them, dumps print them.
  virtual void Describe(Fields& fields) {}
  /// Authoring rules beyond single fields, checked when a template is validated, after the
  /// fields are read: each fault goes to `errors` under `file` and the component's JSON `path`.
  virtual void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {}

  // Call-ins. Awake runs once when the object first becomes active; OnEnable/OnDisable whenever
  // the component starts or stops running; Start once before the first Update.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision& c) {}
  virtual void OnCollisionStay(const Collision& c) {}
  virtual void OnCollisionExit(const Collision& c) {}
  virtual void OnTriggerEnter(Component& otherCollider) {}
  virtual void OnTriggerStay(Component& otherCollider) {}
  virtual void OnTriggerExit(Component& otherCollider) {}

  /// The object this component is on; only standalone data reads (templates) have none.
  SceneObject& Object() const;
  bool HasObject() const { return _object != nullptr; }
  Transform& GetTransform() const;

  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  /// Enabled and on an object that is active in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool IsDestroyed() const { return !_life.Alive(); }

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;

  /// Offers an operation that messages by name (and animation events) can call.
  void Offer(std::string name, std::function<void(const MessageArg&)> op);
  void Offer(std::string name, std::function<void()> op);
  /// Calls the named operation if this component offers it; returns whether it did.
  bool Receive(std::string_view op, const MessageArg& arg);

  /// Starts a routine; it first runs up to its first wait right now. A named routine can be
  /// stopped by name. Routines end with their component and when its object is deactivated.
  void StartRoutine(Routine routine);
  void StartRoutine(std::string name, Routine routine);
  void StopRoutine(std::string_view name);
  void StopAllRoutines();
  bool IsRoutineRunning(std::string_view name) const;

  /// A reference that reads as empty once this component is destroyed.
  template <typename Self>
  Ref<Self> RefTo(Self* self) { return Ref<Self>(self, _life.Watch()); }
  std::weak_ptr<const void> Life() const { return _life.Watch(); }

 private:
  friend class SceneObject;
  friend class Engine;
  friend class RoutineRunner;

  SceneObject* _object = nullptr;
  LifeToken _life;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _enabledCalled = false;  // OnEnable ran and OnDisable has not yet
  bool _removed = false;        // destruction requested or done
  bool _renderedMeshKnown = false;
  RenderedMesh* _renderedMesh = nullptr;
  std::vector<std::pair<std::string, std::function<void(const MessageArg&)>>> _operations;
};

/// A reference to a component of type T (kept across frames; empty once T is destroyed).
template <typename T>
Ref<T> MakeRef(T* component) {
  if (!component) return {};
  return Ref<T>(component, component->Life());
}

}  // namespace shardshot

// Component and SceneObject need each other; the member templates above are defined there.
#include "engine/core/SceneObject.h"
