/*
 * Owns the scene objects and drives them frame by frame. Step advances the time, then runs input,
 * fixed steps, Starts, Updates, routines and delayed calls, and only then applies the queued
 * destroys and a requested scene load, before rendering. Objects own their components, while
 * _components and _startQueue hold plain pointers to them, so ApplyDestroys cleans those lists
 * before it frees anything. Calls into components go through Guard, so one that throws a standard
 * exception is logged and the frame goes on.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"

namespace shardshot {

namespace {
Engine* g_current = nullptr;
}

Time& Time::Get() { return Engine::Current().GetTime(); }

// A null clock gives simulated time. _delayed is built from *_clock, so _clock has to be declared
// before it. The new engine becomes the current one and remembers the one it replaces, which the
// destructor brings back.
Engine::Engine(std::unique_ptr<Clock> clock)
    : _clock(clock ? std::move(clock) : std::make_unique<SimulatedClock>()), _delayed(*_clock) {
  _time.clock = _clock.get();
  _lastRealtime = _clock->Now();
  _previousCurrent = g_current;
  g_current = this;
}

Engine::~Engine() {
  Shutdown();
  // Objects go before the modules, so a component's destructor still finds the modules in place.
  _objects.clear();
  _graveyard.clear();
  _modules.clear();
  if (g_current == this) g_current = _previousCurrent;
}

Engine& Engine::Current() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }

// Catches only exceptions derived from std::exception. Callers set their flags before the call, so
// an Awake or Start that throws is not tried again.
template <typename F>
void Engine::Guard(Component& c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("{}.{} on '{}' failed: {}", c.TypeName(), what, c._object ? c._object->Name() : "?", e.what());
  }
}

// ---- objects -------------------------------------------------------------------------------

SceneObject& Engine::CreateObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<SceneObject>(*this, std::move(name));
  obj->_sceneHandle = _sceneHandle;
  SceneObject& ref = *obj;
  _objects.push_back(std::move(obj));
  if (parent) ref._transform.SetParent(parent, false);
  return ref;
}

void Engine::Register(Component& component) { _components.push_back(&component); }

void Engine::Awaken(SceneObject& root) {
  // While a batch is open nothing awakes here; EndBatch comes back for its trees once their
  // references are set.
  if (_batchDepth > 0 || !root._activeInHierarchy || root._destroyed) return;
  // Components added by an Awake are awoken by their own Attach; walk by index.
  for (size_t i = 0; i < root._components.size(); ++i) {
    Component& c = *root._components[i];
    if (c._removed) continue;
    if (!c._awoken) {
      c._awoken = true;
      Guard(c, "Awake", [&] { c.Awake(); });
    }
    // The state is read again because Awake may have disabled the component or deactivated the
    // object, or already brought about OnEnable through SetEnabled.
    if (c._enabled && !c._enabledCalled && root._activeInHierarchy) CallEnable(c);
  }
}

void Engine::EndBatch(const std::vector<SceneObject*>& roots) {
  _batchRoots.insert(_batchRoots.end(), roots.begin(), roots.end());
  // Only the outermost batch goes on: an inner one takes the depth from 2 to 1 and leaves its
  // roots waiting in _batchRoots.
  if (--_batchDepth > 0) return;
  // Awake the new trees top-down, after all their fields and references were set.
  std::vector<SceneObject*> stack(_batchRoots.rbegin(), _batchRoots.rend());
  _batchRoots.clear();
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->_activeInHierarchy) continue;
    Awaken(*o);
    const auto& children = o->_transform.Children();
    // Read after the parent's Awake and pushed in reverse, so that the first child is popped
    // first: children A, B go on as B, A.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->Object());
  }
}

void Engine::CallEnable(Component& c) {
  c._enabledCalled = true;
  // A component switched off and on again before its Start is queued twice; RunStarts skips the
  // second entry because _started is set by then.
  if (!c._started) _startQueue.push_back(&c);
  Guard(c, "OnEnable", [&] { c.OnEnable(); });
}

void Engine::CallDisable(Component& c) {
  c._enabledCalled = false;
  Guard(c, "OnDisable", [&] { c.OnDisable(); });
}

void Engine::Destroy(SceneObject& object, float delay) {
  if (object._destroyed || object._destroyRequested) return;
  if (delay > 0) {
    // Counted in scaled game time: a delay of 2 at a timeScale of 0.5 takes 4 real seconds.
    _timedDestroys.push_back({object.GetRef(), _time.time + delay});
    return;
  }
  object._destroyRequested = true;
  _destroyQueue.push_back(&object);
}

void Engine::Destroy(Component& component) {
  if (component._removed) return;
  // Set at once, so updates stop from here on, while OnDisable and OnDestroy wait for
  // ApplyDestroys.
  component._removed = true;
  _componentDestroyQueue.push_back(&component);
}

// Runs the callbacks and expires references now, but the memory stays until ApplyDestroys, so a
// loop over _components that is under way keeps valid pointers.
void Engine::DestroyImmediate(SceneObject& object) { DestroyNow(object); }

void Engine::DestroyImmediate(Component& component) {
  if (component._removed) return;
  component._removed = true;
  DestroyComponentNow(component);
}

// Collects the whole subtree first, since callbacks may change the hierarchy. Enabled components
// then get OnDisable across the subtree before the first OnDestroy, so an OnDisable can still use
// references to other objects in it.
void Engine::DestroyNow(SceneObject& object) {
  if (object._destroyed) return;
  std::vector<SceneObject*> subtree;
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    for (Transform* c : o->_transform.Children()) stack.push_back(&c->Object());
  }
  for (SceneObject* o : subtree) {
    if (o->_destroyed) continue;
    o->_destroyed = true;
    for (auto& c : o->_components)
      if (c->_enabledCalled) CallDisable(*c);
  }
  for (SceneObject* o : subtree) {
    for (auto& c : o->_components) {
      _routines.StopAll(*c);
      Guard(*c, "OnDestroy", [&] { c->OnDestroy(); });
      c->_removed = true;
      c->_life.Expire();
    }
    o->_life.Expire();
  }
  // Takes the dead root off its parent's child list, which would otherwise point at freed memory
  // later.
  object._transform.SetParent(nullptr, true);
  _componentsDirty = true;
}

void Engine::DestroyComponentNow(Component& c) {
  // Tests the life token, not _removed, because callers set _removed beforehand. A component
  // queued together with its object is thus torn down once, with the object.
  if (!c._life.Alive()) return;
  if (c._enabledCalled) CallDisable(c);
  _routines.StopAll(c);
  Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
  c._life.Expire();
  if (c._object) c._object->_lostComponents = true;
  _componentsDirty = true;
}

void Engine::ApplyDestroys() {
  for (auto& t : _timedDestroys)
    if (t.object && t.time <= _time.time) Destroy(*t.object);
  std::erase_if(_timedDestroys, [&](const TimedDestroy& t) { return !t.object || t.object->_destroyRequested; });

  // OnDestroy may ask for more destroys; keep going until none are left.
  while (!_destroyQueue.empty() || !_componentDestroyQueue.empty()) {
    // The queue is moved out because an OnDestroy may add to it during the loop.
    auto objects = std::move(_destroyQueue);
    _destroyQueue.clear();
    for (SceneObject* o : objects) DestroyNow(*o);
    auto components = std::move(_componentDestroyQueue);
    _componentDestroyQueue.clear();
    for (Component* c : components) DestroyComponentNow(*c);
  }
  if (!_componentsDirty) return;
  _componentsDirty = false;
  std::erase_if(_components, [](Component* c) { return c->_removed; });
  std::erase_if(_startQueue, [](Component* c) { return c->_removed; });
  for (auto& o : _objects) {
    if (o->_destroyed) {
      // Destroyed objects are only moved aside here; their destructors run at the clear below,
      // once _objects holds live entries alone.
      _graveyard.push_back(std::move(o));
    } else if (o->_lostComponents) {
      o->_lostComponents = false;
      std::erase_if(o->_components, [](const std::shared_ptr<Component>& c) { return c->_removed; });
    }
  }
  std::erase_if(_objects, [](const std::unique_ptr<SceneObject>& o) { return !o; });
  _graveyard.clear();
}

std::vector<SceneObject*> Engine::Objects() const {
  std::vector<SceneObject*> out;
  out.reserve(_objects.size());
  for (const auto& o : _objects)
    if (!o->_destroyed) out.push_back(o.get());
  return out;
}

SceneObject* Engine::Find(std::string_view name) const {
  for (const auto& o : _objects)
    if (!o->_destroyed && o->_activeInHierarchy && o->_name == name) return o.get();
  return nullptr;
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
  for (const auto& o : _objects)
    if (!o->_destroyed && o->_activeInHierarchy && o->_tag == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Engine::FindObjectsWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (const auto& o : _objects)
    if (!o->_destroyed && o->_activeInHierarchy && o->_tag == tag) out.push_back(o.get());
  return out;
}

// ---- scenes --------------------------------------------------------------------------------

bool Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(_buildScenes.size())) {
    Log::Error("Scene with build index {} is not in the build list ({} scenes)", buildIndex, _buildScenes.size());
    return false;
  }
  // Only noted here and loaded near the end of Step; a later request in the same frame replaces
  // this one.
  _pendingScene = _buildScenes[buildIndex];
  return true;
}

bool Engine::LoadScene(std::string_view name) {
  if (std::find(_buildScenes.begin(), _buildScenes.end(), name) == _buildScenes.end()) {
    Log::Error("Scene '{}' is not in the build list", name);
    return false;
  }
  _pendingScene = std::string(name);
  return true;
}

// Unloads the old scene and frees its objects before returning, so a component of that scene must
// use LoadScene instead.
bool Engine::LoadSceneNow(std::string_view name) {
  if (std::find(_buildScenes.begin(), _buildScenes.end(), name) == _buildScenes.end()) {
    Log::Error("Scene '{}' is not in the build list", name);
    return false;
  }
  DoSceneLoad(std::string(name));
  return true;
}

int Engine::ActiveSceneIndex() const {
  auto it = std::find(_buildScenes.begin(), _buildScenes.end(), _activeScene);
  return it == _buildScenes.end() ? -1 : static_cast<int>(it - _buildScenes.begin());
}

void Engine::DoSceneLoad(std::string name) {
  // Cleared before anything else, so that a LoadScene made while the new scene awakes stays
  // pending for the next frame.
  _pendingScene.clear();
  for (auto& m : _modules) m->BeforeSceneUnload(*this);
  if (_prefs) _prefs->Flush();
  std::vector<SceneObject*> roots;
  for (auto& o : _objects)
    if (!o->_destroyed && !o->_transform.Parent() && o->_sceneHandle != -1) roots.push_back(o.get());
  for (SceneObject* r : roots) DestroyNow(*r);
  _timedDestroys.clear();
  // Frees the old scene before the loader builds the new one, so the two are not in memory
  // together.
  ApplyDestroys();
  ++_sceneHandle;
  _activeScene = name;
  if (_sceneLoader) {
    _sceneLoader(*this, name);
  } else {
    Log::Warning("No scene loader: scene '{}' is empty", name);
  }
  for (auto& m : _modules) m->AfterSceneLoad(*this);
}

// ---- modules and frames --------------------------------------------------------------------

void Engine::AddModule(std::unique_ptr<EngineModule> module) { _modules.push_back(std::move(module)); }

void Engine::RunFixedSteps() {
  _fixedAccumulator += _time.deltaTime;
  float frameDelta = _time.deltaTime;
  // A little slack so that accumulated rounding never skips a step that is due.
  constexpr float kSlack = 1e-5f;
  int steps = 0;
  // The steps that the longest allowed frame can hold at this time scale, plus one for the carried
  // rest.
  const int maxSteps = static_cast<int>(Time::kMaximumDeltaTime / Time::kFixedDeltaTime * std::max(1.0f, _time.timeScale)) + 1;
  while (_fixedAccumulator + kSlack >= _time.fixedDeltaTime && steps < maxSteps) {
    _fixedAccumulator -= _time.fixedDeltaTime;
    ++steps;
    _time.inFixedStep = true;
    _time.deltaTime = _time.fixedDeltaTime;
    _time.fixedTime += _time.fixedDeltaTime;
    // Components added during the step wait for the next one; walking by index stays valid when
    // the list grows.
    size_t n = _components.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = _components[i];
      if (c->_removed || !c->_started || !c->_enabled || !c->_object->_activeInHierarchy) continue;
      Guard(*c, "FixedUpdate", [&] { c->FixedUpdate(); });
    }
    for (auto& m : _modules) m->FixedStep(*this, _time.fixedDeltaTime);
    _time.inFixedStep = false;
  }
  if (steps == maxSteps) _fixedAccumulator = 0;  // too far behind: drop the backlog
  _time.deltaTime = frameDelta;
}

void Engine::RunStarts() {
  // Repeats so that components enabled by a Start are themselves started before this frame's
  // Updates.
  while (!_startQueue.empty()) {
    auto queue = std::move(_startQueue);
    _startQueue.clear();
    for (Component* c : queue) {
      // One skipped for being disabled is queued again by CallEnable when it is switched back on.
      if (c->_removed || c->_started || !c->IsActiveAndEnabled()) continue;
      c->_started = true;
      Guard(*c, "Start", [&] { c->Start(); });
    }
  }
}

void Engine::RunUpdates() {
  size_t n = _components.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = _components[i];
    if (c->_removed || !c->_started || !c->_enabled || !c->_object->_activeInHierarchy) continue;
    Guard(*c, "Update", [&] { c->Update(); });
  }
}

void Engine::Step() {
  using Wall = std::chrono::steady_clock;
  const Wall::time_point frameStart = Wall::now();
  ++_time.frameCount;
  float dt;
  if (_clock->IsSimulated()) {
    dt = Time::kHeadlessFrame;
    _clock->Advance(dt);
  } else {
    double now = _clock->Now();
    // A long stall counts as kMaximumDeltaTime at most, and the excess is dropped, since
    // _lastRealtime still moves up to now.
    dt = static_cast<float>(std::clamp(now - _lastRealtime, 0.0, static_cast<double>(Time::kMaximumDeltaTime)));
    _lastRealtime = now;
  }
  _time.unscaledDeltaTime = dt;
  _time.deltaTime = dt * _time.timeScale;
  _time.unscaledTime += dt;
  _time.time += _time.deltaTime;

  for (auto& m : _modules) m->PollInput(*this);
  RunFixedSteps();
  RunStarts();
  RunUpdates();
  _routines.Step();
  _delayed.RunDue();
  ApplyDestroys();
  const bool loadedScene = !_pendingScene.empty();
  if (loadedScene) DoSceneLoad(std::string(_pendingScene));
  if (_prefs) _prefs->Commit();
  const Wall::time_point simulated = Wall::now();
  if (_rendering)
    for (auto& m : _modules) m->Render(*this);
  auto ms = [](Wall::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  // A scene load falls into the first figure, so the flag tells such frames apart.
  _lastFrameCost = {ms(simulated - frameStart), ms(Wall::now() - simulated), loadedScene};
}

void Engine::RunFrames(int frames) {
  for (int i = 0; i < frames && !_quit; ++i) Step();
}

// Runs once, though the destructor calls it again. Unlike a scene load, it also destroys the roots
// whose scene handle is -1.
void Engine::Shutdown() {
  if (_shutDown) return;
  _shutDown = true;
  if (_prefs) _prefs->Flush();
  std::vector<SceneObject*> roots;
  for (auto& o : _objects)
    if (!o->_destroyed && !o->_transform.Parent()) roots.push_back(o.get());
  for (SceneObject* r : roots) DestroyNow(*r);
  ApplyDestroys();
}

}  // namespace shardshot
