#pragma once
// A platform module (input, physics, rendering, audio) plugs into the frame through these hooks.
// The engine calls them in the order modules were added.

namespace shardshot {

class Engine;

class EngineModule {
 public:
  virtual ~EngineModule() = default;
  /// Frame step 1: poll the device and route the pointer.
  virtual void PollInput(Engine& engine) {}
  /// Frame step 2, after the components' fixed steps: one physics step, then contacts.
  virtual void FixedStep(Engine& engine, float dt) {}
  /// Just before the objects of the old scene are destroyed.
  virtual void BeforeSceneUnload(Engine& engine) {}
  /// After the new scene's objects were created.
  virtual void AfterSceneLoad(Engine& engine) {}
  /// Frame step 7: draw and mix (headless runs may skip it).
  virtual void Render(Engine& engine) {}
};

}  // namespace shardshot
