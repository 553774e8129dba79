#pragma once
// The engine runs one frame at a time, always in this order:
//   1. input (modules poll the device and route the pointer)
//   2. fixed steps: for every 0.02 s of scaled time, each running component's FixedUpdate, then
//      the modules' fixed step (physics and its contact call-ins)
//   3. components that have not started start; then every running component updates, in
//      creation order
//   4. routines advance
//   5. delayed calls whose real-time deadline has passed run
//   6. requested destroys take effect, a requested scene load happens, saved progress commits
//   7. render and mix (modules; skipped headless)
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DelayedCalls.h"
#include "engine/core/EngineModule.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace shardshot {

class PrefsStore;

class Engine {
 public:
  /// A simulated clock when `clock` is null (headless frames of 1/60 s).
  explicit Engine(std::unique_ptr<Clock> clock = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The engine of this process (the most recently created one still alive).
  static Engine& Current();
  static Engine* CurrentOrNull();

  Time& GetTime() { return _time; }
  Random& GetRandom() { return _random; }
  Clock& GetClock() { return *_clock; }
  RoutineRunner& Routines() { return _routines; }
  DelayedCalls& Delayed() { return _delayed; }
  /// Saved progress, committed at the end of each frame and flushed on scene load and at exit.
  /// The store must outlive the engine, which flushes it when it shuts down.
  void SetPrefs(PrefsStore* prefs) { _prefs = prefs; }
  PrefsStore* Prefs() const { return _prefs; }

  // Objects.
  /// Creates an empty active object at the origin, as a root or under `parent`.
  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
  /// Destroys the object and its children at the end of this frame, or after `delay` scaled seconds.
  void Destroy(SceneObject& object, float delay = 0);
  /// Destroys a component at the end of this frame.
  void Destroy(Component& component);
  /// Destroys at once: call-ins run now and references read empty; memory goes at frame end.
  void DestroyImmediate(SceneObject& object);
  /// Removes a component at once: its call-ins run now and lookups no longer find it.
  void DestroyImmediate(Component& component);
  /// Every live object, in creation order.
  std::vector<SceneObject*> Objects() const;
  size_t ObjectCount() const { return _objects.size(); }
  /// The first active root-or-child object with this name.
  SceneObject* Find(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& o : _objects) {
      if (o->_destroyed || (!includeInactive && !o->_activeInHierarchy)) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& o : _objects) {
      if (o->_destroyed || (!includeInactive && !o->_activeInHierarchy)) continue;
      for (T* t : o->GetComponents<T>()) out.push_back(t);
    }
    return out;
  }

  // Scenes. A scene is loaded by the loader function (the content layer instantiates the scene's
  // template); loading destroys every object not marked to survive loads.
  using SceneLoader = std::function<void(Engine&, const std::string& sceneName)>;
  void SetSceneLoader(SceneLoader loader) { _sceneLoader = std::move(loader); }
  /// Scene names by build index.
  void SetBuildScenes(std::vector<std::string> names) { _buildScenes = std::move(names); }
  const std::vector<std::string>& BuildScenes() const { return _buildScenes; }
  /// Loads at the end of this frame. Returns false (with a log line) for an unknown scene.
  bool LoadScene(int buildIndex);
  bool LoadScene(std::string_view name);
  /// Loads right now.
  bool LoadSceneNow(std::string_view name);
  const std::string& ActiveSceneName() const { return _activeScene; }
  int ActiveSceneIndex() const;
  /// Counts scene loads; objects remember the one they were created in.
  int SceneHandle() const { return _sceneHandle; }
  bool SceneLoadPending() const { return !_pendingScene.empty(); }

  // Modules.
  void AddModule(std::unique_ptr<EngineModule> module);
  template <typename T>
  T* GetModule() const {
    for (const auto& m : _modules)
      if (auto* t = dynamic_cast<T*>(m.get())) return t;
    return nullptr;
  }

  // Frames.
  /// Runs one whole frame.
  void Step();
  void RunFrames(int frames);
  /// Steps 1 and 7 call modules; without rendering the render hook is skipped.
  void SetRendering(bool on) { _rendering = on; }
  bool Rendering() const { return _rendering; }
  /// Wall-clock cost of the last frame, measured whatever the clock: steps 1 to 6 are the
  /// simulation, step 7 the rendering and mixing. A frame that loaded a scene in step 6 says so:
  /// its cost is the load's more than play's. (A scene loaded with LoadSceneNow before the first
  /// frame belongs to start-up and marks no frame.)
  struct FrameCost {
    double simulationMs = 0;
    double renderMs = 0;
    bool loadedScene = false;
  };
  const FrameCost& LastFrameCost() const { return _lastFrameCost; }
  void RequestQuit() { _quit = true; }
  bool QuitRequested() const { return _quit; }
  /// Flushes saved progress and destroys every object (called at exit and by the destructor).
  void Shutdown();

  // Used by SceneObject and Component.
  void Register(Component& component);
  void Awaken(SceneObject& root);
  void CallEnable(Component& c);
  void CallDisable(Component& c);
  void StartBatch() { ++_batchDepth; }
  void EndBatch(SceneObject& root) { EndBatch(std::vector<SceneObject*>{&root}); }
  void EndBatch(const std::vector<SceneObject*>& roots);

 private:
  void RunFixedSteps();
  void RunStarts();
  void RunUpdates();
  void ApplyDestroys();
  void DestroyNow(SceneObject& object);
  void DestroyComponentNow(Component& c);
  void DoSceneLoad(std::string name);
  template <typename F>
  void Guard(Component& c, const char* what, F&& f);

  std::unique_ptr<Clock> _clock;
  Time _time;
  Random _random;
  RoutineRunner _routines;
  DelayedCalls _delayed;
  PrefsStore* _prefs = nullptr;
  std::vector<std::unique_ptr<EngineModule>> _modules;

  std::vector<std::unique_ptr<SceneObject>> _objects;
  std::vector<Component*> _components;  // creation order
  std::vector<Component*> _startQueue;
  std::vector<SceneObject*> _destroyQueue;
  std::vector<Component*> _componentDestroyQueue;
  struct TimedDestroy {
    Ref<SceneObject> object;
    float time;
  };
  std::vector<TimedDestroy> _timedDestroys;
  std::vector<std::unique_ptr<SceneObject>> _graveyard;
  bool _componentsDirty = false;
  int _batchDepth = 0;
  std::vector<SceneObject*> _batchRoots;  // built while batching, awoken when it ends

  SceneLoader _sceneLoader;
  std::vector<std::string> _buildScenes;
  std::string _activeScene;
  std::string _pendingScene;
  int _sceneHandle = 0;
  double _lastRealtime = 0;
  FrameCost _lastFrameCost;
  float _fixedAccumulator = 0;
  bool _rendering = false;
  bool _quit = false;
  bool _shutDown = false;
  Engine* _previousCurrent = nullptr;
};

}  // namespace shardshot
