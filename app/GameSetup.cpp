#include "app/GameSetup.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDisplay.h"
#include "app/AppOptions.h"
#include "app/AutoplayBot.h"
#include "engine/anim/AnimRegistration.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/SoundSynthesizer.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Platform.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/startup/GamePhysics.h"
#include "engine/render/RenderModule.h"
#include "engine/render/VoxelModel.h"
#include "engine/ui/UiModule.h"
#include "game/startup/GameComponents.h"
#include "game/startup/ContentCheck.h"

namespace shardshot {

namespace {

// Reads the templates of the scenes still to come at the second frame, behind the first
// picture: the title stands still while they are read, and the level's first frame no longer
// waits for them. Reading a template changes nothing in the game, so the frame it happens in
// is only a matter of when the time is spent.
class SceneTemplateReader : public EngineModule {
 public:
  SceneTemplateReader(Resources& resources, std::vector<std::string> scenes)
      : _resources(resources), _scenes(std::move(scenes)) {}

  void PollInput(Engine& engine) override {
    if (_scenes.empty() || engine.GetTime().frameCount < 2) return;
    for (const std::string& scene : _scenes) _resources.LoadTemplate("scenes/" + scene);
    _scenes.clear();
  }

 private:
  Resources& _resources;
  std::vector<std::string> _scenes;
};

}  // namespace

void RegisterGameTypes() {
  static const bool registered = [] {
    ComponentRegistry& registry = ComponentRegistry::Global();
    RegisterPhysicsComponents(registry);
    RegisterRenderComponents(registry);
    RegisterUiComponents(registry);
    RegisterAudioComponents(registry);
    RegisterAnimComponents(registry);
    RegisterAnimBuilders();
    RegisterRenderBuilders();
    RegisterGameComponents(registry);
    AddSettingsReader(AutoplaySettings::kSettingsName,
                      [](Resources& resources) { LoadAutoplaySettings(resources, ""); });
    return true;
  }();
  (void)registered;
}

bool StartGame(Engine& engine, const AppOptions& options, AppDisplay& display, Resources& resources) {
  // The sound effects are made in the background while the window opens and the first scene
  // loads; the first sound asked for waits only for its own clip (without threads, it is made
  // then).
  SoundSynthesizer::EffectsInBackground();
  if (!display.Install(engine, options, resources.ContentDir())) return false;
  engine.AddModule(MakeGamePhysics());
  // Headless runs stay silent; a window without a sound device falls back to silence too. A
  // page may sound only once the player has touched it, so the browser opens the device then.
  constexpr AudioOutput kWindowOutput = kInBrowser ? AudioOutput::DeviceOnAsk : AudioOutput::Device;
  engine.AddModule(std::make_unique<AudioModule>(options.headless ? AudioOutput::Null : kWindowOutput));
  resources.InstallSceneLoader(engine);
  engine.SetBuildScenes({"Preload", "Level"});
  engine.LoadSceneNow("Preload");
  std::vector<std::string> later;
  for (const std::string& scene : engine.BuildScenes())
    if (scene != engine.ActiveSceneName()) later.push_back(scene);
  engine.AddModule(std::make_unique<SceneTemplateReader>(resources, std::move(later)));
  return true;
}

}  // namespace shardshot
