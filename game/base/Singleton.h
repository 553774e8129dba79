#pragma once
// Single reachable instances of manager components. `Instance()` returns the recorded instance,
// or finds one in the loaded scenes, or creates an object named "SINGLETON " + the type's name
// holding a new one. A Singleton survives scene loads; a SingletonDestroy dies with its scene,
// and the first access after the next load finds that scene's instance or makes one.
#include <mutex>
#include <string>

#include "engine/core/Engine.h"

namespace shardshot {

template <typename T, bool Survives>
class SingletonBase : public Component {
 public:
  /// The one instance, found or created.
  static T& Instance() {
    std::lock_guard<std::recursive_mutex> lock(_lock);
    T* instance = _instance.Get();
    if (!instance) {
      Engine& engine = Engine::Current();
      instance = engine.FindObjectOfType<T>();
      if (!instance) {
        SceneObject& object = engine.CreateObject(std::string("SINGLETON ") + T::kTypeName);
        instance = &object.AddComponent<T>();
      }
      _instance = MakeRef(instance);
    }
    if constexpr (Survives) instance->Object().DontDestroyOnLoad();
    return *instance;
  }
  /// True when an instance exists now (does not create one).
  static bool Exists() { return static_cast<bool>(_instance) || Engine::Current().FindObjectOfType<T>(); }

 private:
  static inline Ref<T> _instance;
  static inline std::recursive_mutex _lock;
};

/// A process-wide manager: survives scene loads.
template <typename T>
using Singleton = SingletonBase<T, true>;
/// A per-scene manager: destroyed with its scene.
template <typename T>
using SingletonDestroy = SingletonBase<T, false>;

}  // namespace shardshot
